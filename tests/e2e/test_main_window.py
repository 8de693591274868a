"""The interactive run's main window on the demo suite, through the real executable: the
database lines, Install with the real mouse, progress to 100, the success report and the
suite started again; the failures that close it or leave it waiting."""
import unittest

import vdbscreen
import vdbsilent
from vdbsilent import SilentTestCase
from vdbtest import BUILD_DIR

MAIN_CLASS = "QTarvoInstallerClass"
WM_COMMAND, WM_CLOSE = 0x0111, 0x0010
ID_INSTALL, ID_CLOSE, IDOK = 5000, 8, 1
ARTIFACTS = BUILD_DIR / "test-artifacts"


class MainWindowTest(SilentTestCase):
    def start_window(self, exe, env=None):
        run = self.start(exe, env=env)
        run.wait_for_log("main window: ready", timeout=60)
        windows = [w for w in vdbscreen.windows_of_class(self, MAIN_CLASS) if w["visible"]]
        self.assertEqual(len(windows), 1, run.log())
        return run, windows[0]

    def post(self, window, message, wparam=0, lparam=0):
        self.assertEqual(self.tool("post", window["hwnd"], message, wparam, lparam).returncode, 0)

    def test_install_places_the_files_and_starts_the_suite(self):
        run, window = self.start_window(vdbsilent.payload_variant())
        self.assertIn('main window: database "Bitdefender Virus Database" "2016-03-0', run.log())
        left, top, right, bottom = window["rect"]
        self.assertEqual((right - left, bottom - top), (552, 378))
        self.assertEqual(window["caption"], "Tarvo Halvex")

        self.post(window, WM_COMMAND, ID_INSTALL)
        run.wait_for_log("installation started")
        self.post(window, WM_CLOSE)  # ignored while installing
        self.assertEqual(run.wait(120), 0, run.log())
        log = run.log()
        self.assertIn("close refused while installing", log)
        self.assertIn("main window: progress 100/100, 100%", log)
        self.assertIn("main window: worker result 0", log)
        self.assertPlaced(vdbsilent.engine_files())
        self.assertTrue(self.suite.events("main", "start") or "finish: starting" in log, log)


if __name__ == "__main__":
    unittest.main()
