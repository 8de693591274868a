"""Delta releases through the real installer: a delta made from one base, and one made from three
bases, each applied from every base byte for byte; a machine holding none of the bases (or a
base with one file changed by hand) ends with 126, one holding newer databases with 115, before
any suite component is touched; a delta whose check fails ends with 117; /verify says the same
without changing anything; the window installs a delta or shows the error; a rollback after a
delta returns the base set; the delta's 511 and 513 are placeholders."""
import random
import shutil
import unittest

import vdbscreen
import vdbsilent
from vdbsilent import BD_TIME, SilentTestCase, engine_files, sign, variant, win
from vdbtest import BIN_DIR  # noqa: E402 (puts scripts/ on the path)
import vdbdelta  # noqa: E402
import vdbpe  # noqa: E402
import vdbwine  # noqa: E402

DAY = 86400
UPDATE = r"bd\Plugins\update_BD.txt"
RECORD = r"SOFTWARE\Tarvo Halvex\OfflineUpdate"
WM_COMMAND, ID_INSTALL, IDOK = 0x0111, 5000, 1


def release_sets() -> list:
    """Four releases, one day apart: three bases, then the new set. Each day rewrites and
    appends to the large signature file, replaces a small one whole and adds a file; the module
    never changes (every delta keeps it)."""
    sets = [engine_files(seed=1)]
    for day in range(1, 4):
        rng = random.Random(100 + day)
        files = dict(sets[-1])
        big = bytearray(files[r"bd\Plugins\emalware.000"])
        big[5000 * day:5000 * day + 300] = rng.randbytes(300)
        files[r"bd\Plugins\emalware.000"] = bytes(big + rng.randbytes(2000))
        files[r"bd\Plugins\emalware.002"] = rng.randbytes(4096)
        files[UPDATE] = f"2016-03-1{day}\r\n1122{day}\r\nUpdate time GMT: {BD_TIME + day * DAY}\r\n7.1\r\n".encode()
        files[rf"bd\Plugins\day{day}.dat"] = rng.randbytes(3000)
        sets.append(files)
    return sets


SETS = release_sets()
NEW = SETS[3]


def full_release(k: int):
    return variant(f"delta-base{k}", "--bd", vdbsilent.content_folder(f"delta-set{k}", SETS[k]),
                   "--bd-time", BD_TIME + k * DAY)


def delta_release(bases, signer="test"):
    key = "delta-from-" + "-".join(map(str, bases)) + ("" if signer else "-unsigned")
    froms = [arg for k in bases for arg in ("--delta-from", full_release(k))]
    return variant(key, "--bd", vdbsilent.content_folder("delta-new", NEW), "--bd-time", BD_TIME + 3 * DAY,
                   *froms, signer=signer)


def damaged_delta():
    """The three-base delta with the manifest's SHA-256 of the patched file changed (and signed
    again): every patch applies, the result fails its check."""
    damaged = vdbsilent._cache_dir() / "delta-damaged.exe"
    if damaged.exists():
        return damaged
    unsigned = delta_release([0, 1, 2], signer=None)
    text = vdbpe.PeImage.read(unsigned).resource("FILE", vdbdelta.MANIFEST).decode()
    lines = text.split("\n")
    for i, line in enumerate(lines):
        fields = line.split("\t")
        if fields[0] == "file" and fields[-1] == r"bd\Plugins\emalware.000":
            fields[4] = "0" * 64
            lines[i] = "\t".join(fields)
    manifest = vdbsilent._cache_dir() / "damaged-520.txt"
    manifest.write_text("\n".join(lines), encoding="utf-8")
    edited = vdbsilent._cache_dir() / "delta-damaged-unsigned.exe"
    shutil.copyfile(unsigned, edited)
    tools = vdbwine.ensure_prefix(vdbwine.build_dir() / "wine" / "tools")
    result = vdbwine.run_wine(tools, [BIN_DIR / "resedit.exe", "set", win(edited), f"520={win(manifest)}"],
                              timeout=300, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return sign(edited, damaged)


class DeltaReleaseTest(SilentTestCase):
    def install_set(self, files: dict):
        """The engine folder holding exactly files, with no staging folder of an earlier run."""
        shutil.rmtree(self.engine, ignore_errors=True)
        shutil.rmtree(self.engine.parent / vdbsilent.STAGING, ignore_errors=True)
        vdbsilent.write_tree(self.engine, files)

    def run_delta(self, delta, *args):
        return self.run_installer("/s", "/src:" + win(delta), *args, exe=self.suite_copy(delta), timeout=240)

    def test_a_delta_installs_byte_for_byte_from_each_of_its_bases(self):
        cases = (([2], 2), ([0, 1, 2], 0), ([0, 1, 2], 1), ([0, 1, 2], 2))
        for bases, installed in cases:
            with self.subTest(bases=bases, installed=installed):
                delta = delta_release(bases)
                self.install_set(SETS[installed])
                code, log = self.run_delta(delta, "/verify")
                self.assertEqual(code, 0, log)
                self.assertEqual(self.engine_snapshot(), SETS[installed], "/verify changes nothing")

                code, log = self.run_delta(delta)
                self.assertEqual(code, 0, log)
                self.assertIn(f"installed databases are base {BD_TIME + installed * DAY}", log)
                self.assertEqual(self.engine_snapshot(), NEW, log)
                # Three files change every day, and one is added: the kept module is not rebuilt.
                self.assertIn(f"rebuilt {3 + 3 - installed} files", log)
                record = self.machine_values(RECORD)
                self.assertEqual((record["PackageKind"], record["DeltaBase"]), ("delta", str(BD_TIME + installed * DAY)))

        # The machine now holds the new set: once more changes nothing.
        code, log = self.run_delta(delta_release([0, 1, 2]))
        self.assertEqual(code, 0, log)
        self.assertIn("already installed: nothing to do", log)
        self.assertNotIn("action script", log)
        self.assertEqual(self.engine_snapshot(), NEW)
        self.assertEqual(self.machine_values(RECORD)["LastOutcome"], "current")

    def test_no_base_or_newer_databases_end_before_the_suite_is_touched(self):
        by_hand = {**SETS[1], r"bd\vdbup.dll": b"changed by hand"}
        newer = {**SETS[2], UPDATE: f"2016-04-01\r\n1\r\nUpdate time GMT: {BD_TIME + 9 * DAY}\r\n7.1\r\n".encode()}
        for name, installed, expected in (("none of the bases", engine_files(seed=9), 126),
                                          ("a base changed by hand", by_hand, 126),
                                          ("newer databases than the delta's", newer, 115)):
            with self.subTest(name):
                self.install_set(installed)
                delta = delta_release([0, 1, 2])
                code, log = self.run_delta(delta, "/verify")
                self.assertEqual(code, expected, log)
                journal = self.suite.journal()
                code, log = self.run_delta(delta)
                self.assertEqual(code, expected, log)
                # The signature check asks the suite's base library and the report its localization
                # library; no program or service of the suite is touched.
                touched = [e for e in self.suite.journal()[len(journal):] if e.component not in ("baselib", "i18n")]
                self.assertEqual(touched, [], "no suite component was shut down or started")
                self.assertNotIn("action script", log)
                self.assertEqual(self.engine_snapshot(), installed)
                self.assertFalse((self.engine.parent / vdbsilent.STAGING / "new").exists())

    def test_the_window_installs_a_delta_or_says_that_no_base_is_installed(self):
        delta = delta_release([0, 1, 2])
        installed = engine_files(seed=9)
        self.install_set(installed)
        run = self.start(delta)
        self.press_box(run, "not a release this delta was made from", IDOK)
        self.assertEqual(run.wait(60), 0, run.log())
        self.assertNotIn("action script", run.log())
        self.assertEqual(self.engine_snapshot(), installed)

        self.install_set(SETS[1])
        run = self.start(delta)
        run.wait_for_log("main window: ready", timeout=60)
        window = [w for w in vdbscreen.windows_of_class(self, "QTarvoInstallerClass") if w["visible"]][0]
        self.assertEqual(self.tool("post", window["hwnd"], WM_COMMAND, ID_INSTALL, 0).returncode, 0)
        self.assertEqual(run.wait(180), 0, run.log())
        self.assertIn("main window: worker result 0", run.log())
        self.assertEqual(self.engine_snapshot(), NEW, run.log())

    def test_a_result_that_fails_its_check_ends_with_117_and_changes_nothing(self):
        self.install_set(SETS[1])
        damaged = damaged_delta()
        code, log = self.run_delta(damaged, "/verify")
        self.assertEqual(code, 117, log)
        code, log = self.run_delta(damaged)
        self.assertEqual(code, 117, log)
        self.assertIn("rebuilt is not the release's file", log)
        self.assertNotIn("action script", log)
        self.assertEqual(self.engine_snapshot(), SETS[1])

    def test_rollback_after_a_delta_returns_the_base_set(self):
        self.install_set(SETS[0])
        code, log = self.run_delta(delta_release([0, 1, 2]))
        self.assertEqual(code, 0, log)
        self.assertEqual(self.engine_snapshot(), NEW)
        code, log = self.run_installer("/s", "/rollback", exe=self.suite.folder / "VdbUpd.exe")
        self.assertEqual(code, 0, log)
        self.assertEqual(self.engine_snapshot(), SETS[0])

    def test_the_delta_carries_placeholders_where_a_full_release_carries_databases(self):
        image = vdbpe.PeImage.read(delta_release([0, 1, 2]))
        for resource_id in (511, 513):
            self.assertLessEqual(len(image.resource("FILE", resource_id) or b""), 1 << 20)
        self.assertIsNotNone(image.resource("FILE", vdbdelta.MANIFEST))
        self.assertLess(len(image.resource("FILE", 521)), 100_000, "a few changed files, not the set")


if __name__ == "__main__":
    unittest.main()
