"""The operating-system tests on the Windows versions Wine can pretend to be: the identified
version and code, and the plain tests on GetVersionExW's answer, which Windows 10 lowers to
6.2 for a program without a compatibility manifest while RtlGetVersion tells the truth."""
import subprocess
import time
import unittest

from vdbtest import BIN_DIR, WineTestCase

import vdbwine  # noqa: E402 (found through the path vdbtest sets)


class OsVersion(WineTestCase):
    def test_on_each_windows_version(self):
        # Wine version name -> "identified code reported". Wine's kernel image carries the file
        # version 6.1, so under "winxp" (5.1 reported) the identification takes 6.1 from it,
        # as it does on a system whose reported version a compatibility shim lowered.
        # The template's own setting is Windows 7 (workstation).
        cases = {"winxp": "6.1 5 5.1", None: "6.1 5 6.1", "win81": "6.3 9 6.2", "win10": "10.0 0 6.2"}
        for name, expected in cases.items():
            with self.subTest(name or "template"):
                # A fresh prefix each: Wine keeps the product type of an earlier version setting.
                prefix = vdbwine.ensure_prefix(self.work / f"prefix-{name}")
                self.addCleanup(vdbwine.end_session, prefix)
                if name:
                    with open(prefix / "user.reg", "a", encoding="utf-8") as f:
                        f.write(f'\n[Software\\\\Wine] {int(time.time())}\n"Version"="{name}"\n')
                env = vdbwine.wine_env(prefix)
                env["VDB_EXPECTED_WINDOWS"] = expected
                result = subprocess.run(
                    ["wine", str(BIN_DIR / "unit_system.exe"), "--gtest_filter=PreparedWindows.*"],
                    env=env, capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("[  PASSED  ] 1 test", result.stdout)


if __name__ == "__main__":
    unittest.main()
