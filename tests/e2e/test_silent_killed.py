"""An installer killed at each step of the switch, then started again: the engine folder is
wholly the old set or wholly the new one, byte for byte, and nothing of the killed run is left
(no staged files, no "Tar*.tmp", no work folder, no "SetupKilled" marker). The kills come at
fault points of the test executable, which stops there until it is killed."""
import shutil
import subprocess
import unittest

import vdbsilent
from vdbsilent import STAGING, SilentTestCase, faults_variant, new_files, old_files, win

# The stop point, what the next start makes of it ("old" or "new"), and a change to the
# staged files before that start (a staged file damaged: the switch cannot be completed).
KILLS = [
    ("unpacked:2", "old", None),
    ("marker-set", "old", None),
    ("journal-written", "new", None),
    ("swapped:1", "new", None),
    ("swapped:4", "new", None),
    ("swapped:8", "new", None),
    ("swapped:3", "old", "damage a staged file"),
    ("before-cleanup", "new", None),
]


class SilentKilledTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def staging(self):
        return self.engine.parent / STAGING

    def reset_to_old(self):
        for relative in new_files():
            self.engine.joinpath(*relative.split("\\")).unlink(missing_ok=True)
        vdbsilent.write_tree(self.engine, old_files())
        shutil.rmtree(self.staging(), ignore_errors=True)

    def leftovers(self) -> list:
        found = [str(p) for p in self.engine.rglob("Tar*.tmp")] + [str(p) for p in self.work_folders()]
        staging = self.staging()
        if staging.exists():
            kept = {"previous", "previous.txt"}
            found += [str(p) for p in staging.iterdir() if p.name not in kept]
        return found

    def test_a_kill_at_any_step_leaves_one_whole_set_after_the_next_start(self):
        payload = faults_variant()
        exe = self.suite_copy(payload)
        for point, outcome, change in KILLS:
            with self.subTest(point=point):
                self.reset_to_old()
                old = self.engine_snapshot()
                new = {**old, **new_files()}
                run = self.start(exe, "/s", "/src:" + win(payload), env=self.env(VDB_FAULT="stop:" + point))
                run.wait_for_log(f"fault point {point}: stopped", timeout=120)
                run.process.kill()
                run.process.wait(30)
                if point.startswith("swapped"):
                    self.assertIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY),
                                  "the marker tells the suite that the placement was interrupted")
                if change:
                    staged = sorted(p for p in (self.staging() / "new").rglob("*") if p.is_file() and p.stat().st_size)
                    staged[0].write_bytes(staged[0].read_bytes()[:-1])

                # The next start settles it before anything else; this run then has no source.
                code, log = self.run_installer("/s", "/src:" + win(self.work / "absent.exe"), exe=exe)
                self.assertEqual(code, 123, log)
                self.assertEqual(self.engine_snapshot(), old if outcome == "old" else new, log)
                self.assertEqual(self.leftovers(), [], log)
                self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY) or {})
                if outcome == "new":
                    self.assertTrue((self.staging() / "previous.txt").exists(), "the old set is kept for a rollback")


if __name__ == "__main__":
    unittest.main()
