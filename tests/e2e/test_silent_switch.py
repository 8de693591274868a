"""The switch of the engine set when a step fails, and the way back: a disk that fills while
the set is staged and a rename refused in the middle of the switch (its deferral refused too)
end with 124 and the old set byte for byte; /rollback returns to the previous set and back."""
import shutil
import unittest

import vdbsilent
from vdbsilent import STAGING, SilentTestCase, faults_variant, new_files, old_files, win


class SilentSwitchTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def setUp(self):
        super().setUp()
        vdbsilent.write_tree(self.engine, old_files())
        self.old = self.engine_snapshot()
        self.payload = faults_variant()
        self.exe = self.suite_copy(self.payload)

    def run_with(self, *args, fault=None):
        env = self.env(VDB_FAULT=fault) if fault else None
        return self.run_installer("/s", *args, exe=self.exe, env=env)

    def test_a_failed_step_keeps_the_old_set(self):
        # A full engine volume is low disk space (111); any other failed step is 124.
        for fault, step, expected in (("fail:disk-full", "staging failed", 111),
                                      ("fail:rename:5,fail:deferral", "switch failed at", 124)):
            with self.subTest(fault=fault):
                code, log = self.run_with("/src:" + win(self.payload), fault=fault)
                self.assertEqual(code, expected, log)
                self.assertIn(step, log)
                self.assertIn(f"result report {expected}", log)
                self.assertEqual(self.engine_snapshot(), self.old, log)
                self.assertFalse((self.engine.parent / STAGING).exists(), "the staged set is removed")
                self.assertEqual(list(self.engine.rglob("Tar*.tmp")), [])
                self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY) or {})

    def test_a_work_folder_that_fills_while_unpacking_ends_with_111(self):
        # Unpacked into the work folder (the engine's volume said to lack room), whose volume fills.
        code, log = self.run_with("/src:" + win(self.payload), fault="fail:no-staging-room,fail:disk-full")
        self.assertEqual(code, 111, log)
        self.assertIn("unpacking failed: the work folder's volume is full", log)
        self.assertIn("result report 111", log)
        self.assertEqual(self.engine_snapshot(), self.old, log)
        self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY) or {})

    def test_rollback_returns_to_the_previous_set_and_back(self):
        code, log = self.run_with("/rollback")
        self.assertEqual(code, 125, log)
        self.assertEqual(self.engine_snapshot(), self.old)

        code, log = self.run_with("/src:" + win(self.payload))
        self.assertEqual(code, 0, log)
        new = {**self.old, **new_files()}
        self.assertEqual(self.engine_snapshot(), new)

        code, log = self.run_with("/rollback")
        self.assertEqual(code, 0, log)
        self.assertEqual(self.engine_snapshot(), self.old, "the added files go, the old ones come back")
        self.assertIn("engine switch EnableBD", log)
        self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY) or {})

        # Without /s it runs the same way; the set it replaced is now the previous one.
        code, log = self.run_installer("/rollback", exe=self.exe)
        self.assertEqual(code, 0, log)
        self.assertEqual(self.engine_snapshot(), new)


if __name__ == "__main__":
    unittest.main()
