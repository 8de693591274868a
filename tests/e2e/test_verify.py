"""/verify through the real executable: a good, a damaged, an older and an unsigned package, each
checked silently with the prefix's drive and registry compared before and after (nothing may
change, no work folder, no record, no report), and the verdict box of an interactive check."""
import hashlib
import os
import re
import unittest
from pathlib import Path

import vdbsilent
from report_server import ReportServer
from vdbsilent import SilentTestCase, vdbsuite, vdbwine

INSTALLED_BD_TIME = 1400000000
RECORD_KEY = r"SOFTWARE\Tarvo Halvex\OfflineUpdate"
REG_TIME = re.compile(r"^(\[.*\]) \d+$")


def damaged_copy(exe: Path, out: Path) -> Path:
    """exe with one byte flipped inside its FILE 511 archive's packed data (the resource sits
    far from the end of the file, so the flip lands in the middle of the 1.2 MB stream)."""
    data = bytearray(exe.read_bytes())
    marker = data.find(b"7z\xbc\xaf\x27\x1c", 1024)
    assert marker > 0, "no 7z archive in the variant"
    data[marker + 600_000] ^= 0xFF
    out.write_bytes(bytes(data))
    return out


class VerifyTest(SilentTestCase):
    suite_options = {"installed_bd_time": INSTALLED_BD_TIME}

    def drive_snapshot(self) -> dict:
        """Relative path -> digest of every file of the prefix's drive C:, but the stand-ins'
        journal of the calls they served."""
        root = self.prefix / "drive_c"
        found = {}
        for folder, folders, files in os.walk(root):
            folders[:] = [f for f in folders if not os.path.islink(os.path.join(folder, f))]
            for name in files:
                path = Path(folder, name)
                if name != "journal.log" and not path.is_symlink():
                    found[str(path.relative_to(root))] = hashlib.sha1(path.read_bytes()).hexdigest()
        return found

    def registry_snapshot(self) -> dict:
        """(file, key) -> {value name: data} from the prefix's registry files. Left out: keys
        without values (opening the system's certificate stores for the signature check
        creates their empty keys), the trust provider state the system's signature check keeps,
        and Wine's own device set-up times, new in every session."""
        vdbwine.end_session(self.prefix)
        snapshot = {}
        for name in ("system.reg", "user.reg", "userdef.reg"):
            key = None
            for line in (self.prefix / name).read_text(encoding="utf-8", errors="replace").splitlines():
                if line.startswith("["):
                    key = (name, line[: line.rfind("]") + 1].lower())
                elif key and "=" in line and not line.startswith(("#", '"DriverDateData"=')) and \
                        "wintrust\\\\trust providers" not in key[1]:
                    value, _, data = line.partition("=")
                    snapshot.setdefault(key, {})[value] = data
        return snapshot

    def assertUnchanged(self, before: dict, after: dict, what):
        changed = sorted(k for k in before.keys() | after.keys() if before.get(k) != after.get(k))
        self.assertEqual(changed, [], f"{what} changed: " + "; ".join(
            f"{k}: {before.get(k)} -> {after.get(k)}" for k in changed[:10]))

    def test_silent_verify_changes_nothing_and_ends_with_the_installation_code(self):
        good = vdbsilent.payload_variant()
        older_time = INSTALLED_BD_TIME - 1000
        older = vdbsilent.variant("older", *vdbsilent.bd_payload(
            vdbsilent.content_folder("older", vdbsilent.engine_files(bd_time=older_time)), older_time))
        unsigned = vdbsilent.variant("unsigned", *vdbsilent.bd_payload(vdbsilent.content_folder()), signer=None)
        damaged = vdbsilent.sign(damaged_copy(good, self.work / "damaged.unsigned.exe"), self.work / "damaged.exe")
        server = ReportServer().__enter__()
        self.addCleanup(server.stop)
        self.suite = vdbsuite.provision(self.prefix, installed_bd_time=INSTALLED_BD_TIME,
                                        report_base=server.url("/safei18n/"))
        cases = (
            # name, the suite's copy made from, the package checked, code, what the log shows
            ("good", good, good, 0, "every item intact"),
            ("damaged", good, damaged, 117, "test failed"),
            ("older than installed", older, older, 115, "verify: verdict 115"),
            ("unsigned", good, unsigned, 122, "fails the signature check"),
        )
        vdbsuite.set_stored_machine_id(self.prefix, "")  # nothing stored: a check must not store one
        self.tool("dialogs")  # Wine's own set-up of a first session is done before the first snapshot
        for name, exe, package, expected, shown in cases:
            with self.subTest(name):
                copy = self.suite_copy(exe)
                drive, registry = self.drive_snapshot(), self.registry_snapshot()
                code, log = self.run_installer("/verify", "/s", "/src:" + vdbsilent.win(package), exe=copy)
                self.assertEqual(code, expected, log)
                self.assertIn(shown, log)
                self.assertIn(f"verify: verdict {expected}", log)
                self.assertUnchanged(registry, self.registry_snapshot(), "the registry")
                self.assertUnchanged(drive, self.drive_snapshot(), "drive C:")
                self.assertEqual(server.targets(), [], "no report")
        self.assertIsNone(self.machine_values(RECORD_KEY), "a check leaves no record")

    def test_interactive_verify_shows_one_verdict_box(self):
        good = vdbsilent.payload_variant()
        damaged = vdbsilent.sign(damaged_copy(good, self.work / "damaged.unsigned.exe"), self.work / "damaged.exe")
        cases = (("good", good, 0, "can be installed"), ("damaged", damaged, 117, "(code 117)"))
        for name, exe, expected, verdict in cases:
            with self.subTest(name):
                run = self.start(exe, "/verify")
                self.press_box(run, verdict, 1)
                self.assertEqual(run.wait(60), expected, run.log())
                self.assertEqual(sum("message box 0x" in line for line in run.log().splitlines()), 1, run.log())
                self.assertEqual(self.work_folders(), [])


if __name__ == "__main__":
    unittest.main()
