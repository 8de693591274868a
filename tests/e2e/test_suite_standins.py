"""The demo suite's own programs, as later tests rely on them: each records its start in the
journal, the main program holds the suite's running-instance mutex, both end on WM_CLOSE;
and scripts/suite installs what its options ask for."""
import subprocess
import sys
import time
import unittest

from vdbtest import BIN_DIR, WineTestCase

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

    def test_main_and_tray_programs_start_journal_and_end_on_wm_close(self):
        suite = vdbsuite.provision(self.prefix)
        processes = [subprocess.Popen(["wine", str(suite.folder / relpath)], env=self.env(),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                     for relpath in ("VaRazaVadi.exe", "safemon/Rerevurev.exe")]
        try:
            start = self.wait_for_event(suite, "main", "start")
            self.assertTrue(start.fields["pid"].isdigit())
            self.assertEqual(self.wait_for_event(suite, "main", "mutex").fields["created"], "1")
            self.wait_for_event(suite, "tray", "start")
            # taskkill without /f posts WM_CLOSE to the program's top-level windows.
            for image in ("VaRazaVadi.exe", "Rerevurev.exe"):
                subprocess.run(["wine", "taskkill", "/im", image], env=self.env(), capture_output=True, timeout=60)
            for component in ("main", "tray"):
                self.wait_for_event(suite, component, "close")
                self.assertEqual(self.wait_for_event(suite, component, "exit").fields["code"], "0")
            for process in processes:
                self.assertEqual(process.wait(timeout=30), 0)
        finally:
            for process in processes:
                process.kill()
                process.wait()

    def test_concurrent_journal_entries_never_tear(self):
        # Many writers at once, as the services, the tray and the helpers write during a run.
        suite = vdbsuite.provision(self.prefix)
        writers, count = 8, 150
        processes = [subprocess.Popen(["wine", str(BIN_DIR / "journal_burst.exe"), suite.windows_path,
                                       f"w{n}", str(count)], env=self.env(), stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL) for n in range(writers)]
        for process in processes:
            self.assertEqual(process.wait(timeout=240), 0)
        entries = suite.events("burst", "entry")
        self.assertEqual(len(entries), writers * count)
        for n in range(writers):
            mine = [e for e in entries if e.fields["tag"] == f"w{n}"]
            self.assertEqual([int(e.fields["index"]) for e in mine], list(range(count)))
            for entry in mine:
                self.assertEqual(entry.fields["text"], f'a "quoted" value with \\ and blanks w{n}')
                self.assertEqual(entry.fields["padding"], "x" * 1500)

    def test_provisioning_command(self):
        folder = r"D:\Suite Here"
        (self.work / "d").mkdir()
        vdbsuite.set_wine_drive(self.prefix, "d", self.work / "d")
        result = subprocess.run([sys.executable, str(vdbsuite.SOURCE_DIR / "scripts" / "suite"), "--prefix",
                                 str(self.prefix), "--path", folder, "--zazaz-version", "2.5.0.17", "--edition",
                                 "Essential", "--language", "es", "--channel", "store", "--installed-avira-time",
                                 "1500000000", "--without", "tray", "main"], capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        installed = self.work / "d" / "Suite Here"
        self.assertFalse((installed / "VaRazaVadi.exe").exists())
        self.assertFalse((installed / "safemon" / "Rerevurev.exe").exists())
        self.assertIn("Tarvo Halvex (Essential)".encode("utf-16-le"), (installed / "ZaZaz.dll").read_bytes())
        self.assertEqual((installed / "config.ini").read_text(encoding="utf-16").split(), ["[UI]", "language=es",
                                                                                           "channel=store"])
        self.assertIn(b"Update time GMT: 1500000000\r\n",
                      (installed / "deepscan" / "SDEng" / "savapi" / "update_AVIRA.txt").read_bytes())
        registry = subprocess.run(["wine", "reg", "query", "HKLM\\" + vdbsuite.UNINSTALL_KEY, "/v", "Edition"],
                                  env=self.env(), capture_output=True, text=True, timeout=60).stdout
        self.assertRegex(registry, r"Edition\s+REG_SZ\s+Essential")
        registry = subprocess.run(["wine", "reg", "query", "HKLM\\" + vdbsuite.APP_PATHS_KEY, "/v", "Path"],
                                  env=self.env(), capture_output=True, text=True, timeout=60).stdout
        self.assertIn(folder, registry)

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
