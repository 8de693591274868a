"""A full silent installation into the demo suite, as "VdbUpd.exe /s /src:PAYLOAD.exe" in the
suite folder, through the real executable."""
import time
import unittest

import vdbsilent
from vdbsilent import SilentTestCase, vdbsuite, vdbwine


class SilentInstallTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def test_full_run_places_every_file_and_starts_the_suite_with_show(self):
        before = self.engine_snapshot()
        code, log = self.run_silent(vdbsilent.payload_variant(), "/show")
        self.assertEqual(code, 0, log)

        files = vdbsilent.engine_files()
        self.assertPlaced(files)
        after = self.engine_snapshot()
        self.assertEqual(set(after), set(before) | set(files), "nothing else appears, no staging copy stays")
        for relative in files:
            self.assertIn(f"placed {self.suite.windows_path}\\deepscan\\SDEng\\{relative}\n", log)
        self.assertLess(log.index("setup marker set"), log.index("setup marker removed"))
        self.assertIn("engine switch EnableBD set to 2", log)

        deadline = time.monotonic() + 20
        while not self.suite.events("main", "start") and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertTrue(self.suite.events("main", "start"), "the main program was started")
        self.assertEqual(self.work_folders(), [], "the work folder is gone")
        self.assertEqual(self.machine_values(vdbsilent.ENGINE_SWITCHES_KEY).get("EnableBD"), 2)
        self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY))

    def test_windows_xp_installs_and_xp_x64_is_refused(self):
        # XP x64 reports 5.2, the version of Windows Server 2003, and is refused with it.
        wow64 = vdbsuite.is_64bit_prefix(self.prefix)
        payload = vdbsilent.payload_variant()
        before = self.engine_snapshot()
        vdbwine.run_wine(self.prefix, ["reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/d",
                                       "winxp64" if wow64 else "winxp", "/f"], capture_output=True)
        code, log = self.run_silent(payload)
        if wow64:
            self.assertEqual(code, 107, log)
            self.assertEqual(self.engine_snapshot(), before, "nothing placed")
            return
        self.assertEqual(code, 0, log)
        self.assertIn('detect: OS "5.1-x86"', log)
        self.assertRegex(log, r"elevation test: admin=1 .*: not needed")
        self.assertPlaced(vdbsilent.engine_files())

    def test_without_show_the_suite_stays_closed_and_the_switch_follows_its_table(self):
        for before, after in ((4, 1), (1, 1), (7, 2)):
            with self.subTest(EnableBD=before):
                vdbwine.end_session(self.prefix)
                vdbsuite.set_machine_keys(self.prefix, vdbsilent.ENGINE_SWITCHES_KEY, {"EnableBD": before})
                # The release installed by the run before is current and would change nothing.
                (self.engine / "bd" / "vdbup.dll").unlink(missing_ok=True)
                code, log = self.run_silent(vdbsilent.payload_variant())
                self.assertEqual(code, 0, log)
                switches = self.machine_values(vdbsilent.ENGINE_SWITCHES_KEY)
                self.assertEqual(switches.get("EnableBD"), after)
                self.assertNotIn("EnableAvira", switches, "the second engine is not carried")
        self.assertEqual(self.suite.events("main", "start"), [])


class SilentDriveScanTest(SilentTestCase):
    def setUp(self):
        super(SilentTestCase, self).setUp()  # the suite goes to a drive of this test
        target = self.work / "drive_e"
        target.mkdir()
        vdbsuite.set_wine_drive(self.prefix, "e", target, "hd")
        self.suite = vdbsuite.provision(self.prefix, path=r"E:\Tarvo Halvex")
        self.engine = self.suite.folder / "deepscan" / "SDEng"

    def test_a_work_folder_from_the_drive_scan_leaves_the_suite_where_it_is(self):
        for name in ("TEMP", "TMP"):
            vdbwine.run_wine(self.prefix, ["reg", "add", r"HKCU\Environment", "/v", name, "/d", r"Q:\no\temp", "/f"],
                             capture_output=True)
        code, log = self.run_silent(vdbsilent.payload_variant())
        self.assertEqual(code, 0, log)
        self.assertIn("work folder found by the drive scan: C:\\Tarvo_install_", log)
        self.assertPlaced(vdbsilent.engine_files())
        self.assertFalse((self.prefix / "drive_c" / "Tarvo Halvex").exists(), "nothing installed on the scan's drive")
        self.assertEqual(sorted((self.prefix / "drive_c").glob("Tarvo_install_*")), [], "its work folder is gone")


if __name__ == "__main__":
    unittest.main()
