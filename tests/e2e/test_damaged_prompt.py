"""An interactive installation into a suite whose main program fails the launch trust check:
the damaged-files prompt (a real message box) is answered Yes, the suite's download page opens
in the user's browser (a recorder registered as the https handler) and the report says re=y."""
import shutil
import time
import unittest

import vdbsilent
import vdbsuite
import vdbwine
from report_server import ReportServer
from test_main_window import ID_INSTALL, WM_COMMAND, MainWindowCase
from vdbtest import BIN_DIR, OS_BITNESS

IDYES = 6
BROWSER = r"C:\browser\recorder_browser.exe"


class DamagedPromptTest(MainWindowCase):
    def setUp(self):
        self.server = ReportServer().__enter__()
        self.addCleanup(self.server.stop)
        self.suite_options = {"report_base": self.server.url("/safei18n/")}
        super().setUp()
        shutil.copyfile(vdbsuite.suite_build_dir() / "unsigned" / "VaRazaVadi.exe", self.suite.folder / "VaRazaVadi.exe")
        self.browser = vdbsuite.unix_path(self.prefix, BROWSER)
        self.browser.parent.mkdir(parents=True)
        shutil.copyfile(BIN_DIR / "wintool.exe", self.browser)

    def recorded_command_line(self, timeout=20):
        record = self.browser.with_name(self.browser.name + ".txt")
        deadline = time.monotonic() + timeout
        while not (record.exists() and record.stat().st_size) and time.monotonic() < deadline:
            time.sleep(0.2)
        return record.read_bytes().decode("utf-16-le") if record.exists() else ""

    def test_yes_opens_the_download_page_and_reports_it(self):
        payload = vdbsilent.payload_variant()  # packing runs Wine: before the registry is written
        vdbwine.end_session(self.prefix)
        vdbsuite.set_machine_keys(self.prefix, r"Software\Classes\https\shell\open\command",
                                  {"": f'"{BROWSER}" "%1"'})

        run, window = self.start_window(payload)
        self.post(window, WM_COMMAND, ID_INSTALL)
        self.press("files have been damaged", IDYES, timeout_ms=120000)
        log = self.finish(run)

        self.assertIn(f"damaged-files prompt for {self.suite.windows_path}\\VaRazaVadi.exe: answered Yes", log)
        self.assertEqual(self.suite.events("main"), [], "the refused program did not run")
        self.assertIn("https://www.tarvohalvex.example/download/en/demo/", self.recorded_command_line(), log)
        damaged = [t for t in self.server.targets() if "nosign.htm" in t]
        self.assertEqual(len(damaged), 1, self.server.targets())
        self.assertRegex(damaged[0], r"^/safei18n/nosign\.htm\?f=VaRazaVadi\.exe&re=y&mid=[0-9a-f]{32}&ver=1\.0\.0\.1"
                                     rf"&lan=en&os=\d+\.\d+-{OS_BITNESS}&ch=demo$")


if __name__ == "__main__":
    unittest.main()
