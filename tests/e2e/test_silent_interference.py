"""A silent run that something tries to end or that its own script turns against: a deployment
tool's close request, and script entries that name the installer itself or leave their folder.
The run still installs and ends with its usual code."""
import time
import unittest

import vdbsilent
from vdbsilent import SilentTestCase, vdbsuite, vdbwine, win

SELF_AND_ESCAPES = r"""[process]
cmd1=terminate|VdbUpd.exe
cmd2=terminate_and_wait|vdbupd.exe|10
[service]
VdbSelfService=VdbUpd.exe
[file]
f1=delfile|desktop|..\..\..\..\..\canary.txt
f2=delfile|desktop|C:\canary.txt
f3=deldir|common_documents|..
f4=delfile|desktop|inside.txt
"""


class SilentInterferenceTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def test_a_close_request_is_refused_and_the_run_ends_with_its_code(self):
        payload = vdbsilent.payload_variant()
        run = self.start(self.suite_copy(payload), "/s", "/src:" + win(payload))
        run.wait_for_log("notifier: icon", timeout=60)
        # What deployment tools send: WM_CLOSE to the process's windows, no forced end.
        vdbwine.run_wine(self.prefix, ["taskkill", "/im", "VdbUpd.exe"], capture_output=True, timeout=60)
        try:
            code = run.wait(60)
        except Exception:
            raise AssertionError(f"the run did not end after the close request:\n{run.log()}")
        log = run.log()
        self.assertEqual(code, 0, log)
        self.assertIn("notifier: close refused while the installation runs", log)
        self.assertPlaced(vdbsilent.engine_files())
        self.assertEqual(self.work_folders(), [], "the work folder is gone")

    def test_script_entries_naming_the_installer_or_leaving_their_folder_do_nothing(self):
        script = self.work / "script.ini"
        script.write_text(SELF_AND_ESCAPES, encoding="utf-8")
        payload = vdbsilent.variant("self-and-escapes", *vdbsilent.bd_payload(vdbsilent.content_folder()), "--script",
                                    script)
        canary = vdbsuite.unix_path(self.prefix, r"C:\canary.txt")
        canary.write_text("stays")
        public = vdbsuite.unix_path(self.prefix, r"C:\users\Public")
        self.assertTrue(public.is_dir())
        inside = vdbsuite.unix_path(self.prefix, r"C:\users\root\Desktop\inside.txt")
        inside.parent.mkdir(parents=True, exist_ok=True)
        inside.write_text("goes")

        code, log = self.run_silent(payload)
        self.assertEqual(code, 0, log)
        self.assertIn("silent: exit 0", log, "the installer ended itself")
        self.assertPlaced(vdbsilent.engine_files())
        self.assertNotIn("terminate VdbUpd.exe", log)
        self.assertEqual(log.count("leaves its folder: skipped"), 3, log)
        self.assertTrue(canary.exists())
        self.assertTrue(public.is_dir())
        self.assertFalse(inside.exists(), "the entries after the skipped ones still run")
        self.assertEqual(self.work_folders(), [], "the work folder is gone")


if __name__ == "__main__":
    unittest.main()
