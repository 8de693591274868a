"""The demo suite's own programs, as later tests rely on them: each records its start in the
journal, the main program holds the suite's running-instance mutex, and a provisioned suite
leaves out what --without names."""
import subprocess
import time
import unittest

from vdbtest import WineTestCase

import vdbsuite  # noqa: E402 (found through the path vdbtest sets)


class StandIns(WineTestCase):
    def wait_for_event(self, suite, component, event, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = suite.events(component, event)
            if found:
                return found[0]
            time.sleep(0.1)
        self.fail(f"no '{component} {event}' in the journal: {suite.journal()}")

    def test_main_and_tray_programs_start_and_journal(self):
        suite = vdbsuite.provision(self.prefix)
        processes = [subprocess.Popen(["wine", str(suite.folder / relpath)], env=self.env(),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                     for relpath in ("VaRazaVadi.exe", "safemon/Rerevurev.exe")]
        try:
            start = self.wait_for_event(suite, "main", "start")
            self.assertTrue(start.fields["pid"].isdigit())
            self.assertEqual(self.wait_for_event(suite, "main", "mutex").fields["created"], "1")
            self.wait_for_event(suite, "tray", "start")
        finally:
            for process in processes:
                process.kill()
                process.wait()

    def test_without_leaves_components_out(self):
        suite = vdbsuite.provision(self.prefix, without=["tray", "zazaz", "config"])
        self.assertTrue((suite.folder / "Zoduvidid.dll").exists())
        self.assertTrue((suite.folder / "safemon" / "7z.dll").exists())
        for relpath in ("safemon/Rerevurev.exe", "ZaZaz.dll", "config.ini"):
            self.assertFalse((suite.folder / relpath).exists(), relpath)
        with self.assertRaises(ValueError):
            vdbsuite.provision(self.prefix, without=["no-such-component"])


if __name__ == "__main__":
    unittest.main()
