"""The release named by /src decides, whatever the suite's own "VdbUpd.exe" carries: suite
copies without databases, older, newer and the same release, each against a release for /verify
and for the installation (exit code, the engine folder byte for byte, the result record); the
same release twice (the second run changes nothing: no stand-in is touched, one restart entry
for a file in use, /rollback still returns the older set)."""
import shutil
import unittest

import vdbsilent
from vdbsilent import SilentTestCase, vdbsuite, vdbwine, win

RECORD_KEY = r"SOFTWARE\Tarvo Halvex\OfflineUpdate"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
INSTALLED_TIME = 1750000000
INSTALLED = {r"bd\Plugins\emalware.001": b"demo signatures\n",
             r"bd\Plugins\update_BD.txt": vdbsuite.engine_update_text(INSTALLED_TIME)}


def release(key, bd_time, seed):
    """(the release, its files, bd_time): databases (and FILE 506) of the time bd_time."""
    files = vdbsilent.engine_files(seed=seed, bd_time=bd_time)
    return vdbsilent.variant(key, "--bd", vdbsilent.content_folder(key, files), "--bd-time", bd_time), files, bd_time


def suite_events(suite):
    """The stand-ins' journal without the base library's entries, which every run of the
    installer makes (its signature checks)."""
    return [e for e in suite.journal() if e.component != "baselib"]


class ReleaseDecidesTest(SilentTestCase):
    suite_options = {"installed_bd_time": INSTALLED_TIME}

    def reset_engine(self):
        """The engine folder as provisioned: the databases of INSTALLED_TIME, no kept set."""
        shutil.rmtree(self.engine.parent, ignore_errors=True)
        vdbsilent.write_tree(self.engine, INSTALLED)

    def record(self):
        return self.machine_values(RECORD_KEY)

    def test_suite_copies_against_releases(self):
        newer = release("r1760", INSTALLED_TIME + 10_000_000, seed=21)
        older = release("r1700", INSTALLED_TIME - 50_000_000, seed=22)
        newest = release("r1800", INSTALLED_TIME + 50_000_000, seed=23)
        without = vdbsilent.variant("no-databases")
        cases = (
            # name, the suite's copy, the release named by /src, exit code
            ("copy without databases", without, newer, 0),
            ("copy older than the installed databases", older[0], newer, 0),
            ("newer copy", newest[0], newer, 0),
            ("the same release", newer[0], newer, 0),
            ("newer copy, older release: no downgrade", newest[0], older, 115),
        )
        for name, copy, (source, files, source_time), expected in cases:
            with self.subTest(name):
                self.reset_engine()
                exe = self.suite_copy(copy)
                before = self.engine_snapshot()
                code, log = self.run_installer("/verify", "/s", "/src:" + win(source), exe=exe)
                self.assertEqual(code, expected, log)
                self.assertIn(f"verify: verdict {expected}\n", log)
                self.assertEqual(self.engine_snapshot(), before, "a check changes nothing")

                code, log = self.run_installer("/s", "/src:" + win(source), exe=exe)
                self.assertEqual(code, expected, log)
                placed = files if expected == 0 else {}
                self.assertEqual(self.engine_snapshot(), {**before, **placed}, log)
                record = self.record()
                self.assertEqual(record["LastResult"], expected)
                self.assertEqual(record["LastOutcome"], "installed" if expected == 0 else "failed")
                self.assertEqual(record["PackageBdTime"], source_time, "the release's, not the copy's")
                self.assertEqual(record["PackageVersion"], str(source_time))
                self.assertEqual(record["InstalledBdTime"], source_time if placed else INSTALLED_TIME)


class SameReleaseTwiceTest(SilentTestCase):
    suite_options = {"installed_bd_time": INSTALLED_TIME}

    def setUp(self):
        super().setUp()
        self.payload = release("r1760", INSTALLED_TIME + 10_000_000, seed=21)[0]
        self.exe = self.suite_copy(self.payload)

    def run_release(self):
        return self.run_installer("/s", "/src:" + win(self.payload), exe=self.exe)

    def kept_set(self) -> dict:
        kept = self.engine.parent / vdbsilent.STAGING
        return {str(p.relative_to(kept)): p.read_bytes() for p in sorted(kept.rglob("*")) if p.is_file()}

    def test_the_second_run_changes_nothing_and_rollback_still_returns_the_older_set(self):
        older = self.engine_snapshot()
        code, log = self.run_release()
        self.assertEqual(code, 0, log)
        self.assertTrue(self.suite.events("activedefense", "install"), "the first run restarts active defense")
        installed, kept, journal = self.engine_snapshot(), self.kept_set(), suite_events(self.suite)

        code, log = self.run_release()
        self.assertEqual(code, 0, log)
        self.assertIn("release 1760000000 is already installed: nothing to do", log)
        self.assertNotIn("action script", log)
        self.assertNotIn("setup marker", log)
        self.assertEqual(suite_events(self.suite), journal, "no stand-in was asked anything")
        self.assertEqual(self.engine_snapshot(), installed)
        self.assertEqual(self.kept_set(), kept, "the previous set is untouched")
        record = self.machine_values(RECORD_KEY)
        self.assertEqual((record["LastResult"], record["LastOutcome"], record["PackageVersion"]),
                         (0, "current", "1760000000"))

        code, log = self.run_installer("/rollback", "/s", exe=self.exe)
        self.assertEqual(code, 0, log)
        self.assertEqual(self.engine_snapshot(), older, "back to the set before the first run")
        self.assertEqual(self.machine_values(RECORD_KEY)["LastOutcome"], "rolledback")

    def test_a_file_waiting_for_the_restart_is_registered_once(self):
        held = self.engine / "bd" / "Plugins" / "emalware.001"
        target = f"!\\??\\{self.suite.windows_path}\\deepscan\\SDEng\\bd\\Plugins\\emalware.001".lower()
        # Delayed renames are carried out when the next Wine session starts: the holder keeps it.
        with self.hold("hold-file", win(held), 180000):
            for outcome in ("deferred", "already installed"):
                with self.subTest(outcome):
                    code, log = self.run_release()
                    self.assertEqual(code, 0, log)
                    self.assertIn(outcome, log)
                    pending = vdbwine.run_wine(self.prefix, ["reg", "query", SESSION_MANAGER, "/v",
                                                             "PendingFileRenameOperations"],
                                               capture_output=True, text=True).stdout.lower()
                    self.assertEqual(pending.count(target), 1, pending)
                    vdbwine.start_server(self.prefix)


if __name__ == "__main__":
    unittest.main()
