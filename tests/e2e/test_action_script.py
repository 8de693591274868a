"""The action script on a machine with two user profiles, one logged on and one whose hive the
installer loads: registry and file sections, per-user expansion, folder macros, from a script
packed into the payload. No tray service runs here, so the tray requests return at once."""
import time
import unittest

from test_suite_shutdown import SilentRunCase

import vdbsilent  # noqa: E402
import vdbsuite  # noqa: E402
import vdbwine  # noqa: E402

SECOND_USER = "S-1-5-21-0-0-0-1001"
PROFILE_LIST = r"Software\Microsoft\Windows NT\CurrentVersion\ProfileList"
CLSID = "{6C1B8E2A-4F0D-4E53-9A1E-0D5E1F0A7C31}"

# Wine keeps hives in its text format; RegLoadKey reads it from the profile folder.
SECOND_HIVE = """WINE REGISTRY Version 2
;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1001

#arch={arch}

[Environment] 1700000000

[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell Folders] 1700000000
"Desktop"=str(2):"%USERPROFILE%\\\\Desktop"
"Start Menu"=str(2):"%USERPROFILE%\\\\Start Menu"

[Software\\\\VdbPerUser] 1700000000
"Old"="1"
"""

SCRIPT = r"""[process]
cmd1=terminate|TarvoHxLiveUpd.exe
cmd10=terminate|moduleupdate.exe
cmd2=terminate|KvWatchdog.exe
[reg]
r1=writevalue|HKCU|Software\VdbPerUser|Mark|REG_SZ|every user
r2=writevalue|hkcu|Software\VdbPerUser|Count|REG_DWORD|12abc
r3=deleteval|HKCU|Software\VdbPerUser|Old
r4=writevalue|HKLM|SOFTWARE\VdbMachine|Year|REG_DWORD|1980
r5=writevalue|HKLM|SOFTWARE\VdbMachine|Short|REG_SZ
r6=writevalue|HKXX|SOFTWARE\VdbMachine|Nowhere|REG_SZ|x
[reg2]
r1=deletekey|HKLM|SOFTWARE\VdbDoomed
[file]
f1=delfile|desktop|xxx.lnk
f2=deldir|startmenu|Tarvo Halvex Example
f3=delfile|ProgramFiles|VdbMacro\upper.txt
f4=delfile|%programfiles%|VdbMacro\percent.txt
f5=delfile|CLSID:""" + CLSID + r"""|victim.txt
f6=delfile|%office2013dir%|anything.txt
"""


class ActionScriptOnTwoProfiles(SilentRunCase):
    def make_file(self, windows_path):
        path = vdbsuite.unix_path(self.prefix, windows_path)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("x")
        return path

    def wait_for_helpers(self, count, timeout=30):
        deadline = time.monotonic() + timeout
        while len(self.suite.events("helper", "start")) < count:
            self.assertLess(time.monotonic(), deadline, self.suite.journal())
            time.sleep(0.1)

    def test_registry_and_files_reach_both_profiles(self):
        self.make_suite(script=SCRIPT)
        vdbwine.end_session(self.prefix)  # packing ran Wine; its session would save over these keys
        vdbsuite.set_machine_keys(self.prefix, PROFILE_LIST + "\\" + SECOND_USER,
                                  {"ProfileImagePath": r"C:\users\second", "Flags": 0}, view32=False)
        vdbsuite.set_machine_keys(self.prefix, r"Software\VdbDoomed\Child", {"v": 1})
        vdbsuite.set_machine_keys(self.prefix, rf"Software\Classes\CLSID\{CLSID}\InprocServer32",
                                  {"": r"C:\vdbclsid\server.dll"})
        hive = vdbsuite.unix_path(self.prefix, r"C:\users\second\NTUSER.dat")
        hive.parent.mkdir(parents=True, exist_ok=True)
        # Wine loads only hives of its own architecture.
        hive.write_text(SECOND_HIVE.replace("{arch}", "win64" if vdbsuite.is_64bit_prefix(self.prefix) else "win32"))
        # the program-files folder of a 32-bit program
        program_files = r"C:\Program Files (x86)" if vdbsuite.is_64bit_prefix(self.prefix) else r"C:\Program Files"
        files = {name: self.make_file(path) for name, path in {
            "desktop1": r"C:\users\root\Desktop\xxx.lnk",
            "desktop2": r"C:\users\second\Desktop\xxx.lnk",
            "menu1": r"C:\users\root\AppData\Roaming\Microsoft\Windows\Start Menu\Tarvo Halvex Example\a.lnk",
            "menu2": r"C:\users\second\Start Menu\Tarvo Halvex Example\sub\b.lnk",
            "upper": rf"{program_files}\VdbMacro\upper.txt",
            "percent": rf"{program_files}\VdbMacro\percent.txt",
            "clsid": r"C:\vdbclsid\victim.txt",
        }.items()}

        helpers = [self.start(self.suite.folder / name) for name in
                   ("TarvoHxLiveUpd.exe", "moduleupdate.exe", "KvWatchdog.exe")]
        self.wait_for_helpers(3)
        code, log, _ = self.silent_run()
        self.assertEqual(code, 0, log)

        # No tray service: both requests are over at once.
        self.assertIn("tray service not reachable", log)
        self.assertNotIn("tray call RegisterClient", log)

        # The second user's hive was loaded for the run; every HKCU entry ran for both users.
        self.assertRegex(log, rf"user {SECOND_USER}: hive load 0,")
        self.assertNotIn("user S-1-5-21-0-0-0-1000: hive load", log)  # logged on: its hive is there
        for user in ("S-1-5-21-0-0-0-1000", SECOND_USER):
            self.assertIn(rf"script writevalue HKU\{user}\Software\VdbPerUser value Mark: 0", log)
            self.assertIn(rf"script writevalue HKU\{user}\Software\VdbPerUser value Count: 0", log)
            self.assertIn(rf"script deleteval HKU\{user}\Software\VdbPerUser value Old: ", log)
        self.assertIn(rf"script deleteval HKU\{SECOND_USER}\Software\VdbPerUser value Old: 0", log)
        self.assertIn(r"script writevalue HKXX\SOFTWARE\VdbMachine value Nowhere: 6", log)  # no such root
        self.assertNotIn("value Short", log)  # five fields: not an entry

        self.assertLogOrder(log, "action script: 3 process", "script process cmd1", "script process cmd10",
                            "script process cmd2")

        for name in ("desktop1", "desktop2", "menu1", "menu2", "upper", "clsid"):
            self.assertFalse(files[name].exists(), name)
        self.assertFalse(files["menu2"].parent.parent.exists())
        self.assertTrue(files["percent"].exists())  # "%programfiles%" names no macro

        vdbwine.end_session(self.prefix)
        user_reg = (self.prefix / "user.reg").read_text(encoding="utf-8", errors="replace")
        self.assertRegex(user_reg, r'\[Software\\\\VdbPerUser\][^\[]*"Mark"="every user"')
        self.assertRegex(user_reg, r'\[Software\\\\VdbPerUser\][^\[]*"Count"=dword:0000000c')
        self.assertEqual(vdbsilent.read_machine_values(self.prefix, r"Software\VdbMachine").get("Year"), 1980)
        self.assertIsNone(vdbsilent.read_machine_values(self.prefix, r"Software\VdbDoomed\Child"))


if __name__ == "__main__":
    unittest.main()
