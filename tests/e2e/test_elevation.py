"""Elevation and the guarded launch through the real program. Wine gives a process its full
administrator token; `wintool run-limited` starts the installer with the token's limited half,
as a standard start under UAC would. The relaunch goes through the guarded shell launch, so
its trust check decides whether the elevated copy may start."""
import subprocess
import time
import unittest

from vdbtest import BIN_DIR, WineTestCase, win

import vdbsuite  # noqa: E402
import vdbwine  # noqa: E402

FAILURE_TEXT = "Please install Tarvo Halvex as an administrator"
DAMAGED_TEXT = "Tarvo Halvex files have been damaged"
IDOK, IDNO = 1, 7


class Elevation(WineTestCase):
    def run_limited(self, exe, *args):
        """Starts exe with the limited token; the log and the wintool process (its exit code is
        the installer's)."""
        log = self.work / f"limited{len(self.runs)}.log"
        vdbwine.start_server(self.prefix)
        with open(self.work / "limited.out", "wb") as output:
            process = subprocess.Popen(["wine", str(BIN_DIR / "wintool.exe"), "run-limited", "120000", win(exe),
                                        *args, "/log:" + win(log)], env=self.env(), stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process, log

    def read(self, log):
        return log.read_text(encoding="utf-8", errors="replace") if log.exists() else ""

    def wait_for(self, log, text, count=1, timeout=60):
        deadline = time.monotonic() + timeout
        while self.read(log).count(text) < count:
            self.assertLess(time.monotonic(), deadline, f"{text!r} x{count} not logged:\n{self.read(log)}")
            time.sleep(0.1)

    def signed_installer(self, sign=True):
        vdbsuite.provision(self.prefix)
        unsigned = self.pack("installer.unsigned.exe", "--trust-test-signer")
        if not sign:
            return unsigned
        signed = self.work / "installer.exe"
        vdbsuite.sign(unsigned, signed)
        return signed

    def test_relaunched_copy_without_full_token_tells_the_user_and_exits_106(self):
        process, log = self.run_limited(self.installer_path(), "/elevated")
        self.press(FAILURE_TEXT, IDOK)
        self.assertEqual(process.wait(60), 106, self.read(log))
        self.assertIn("elevation test: admin=1 elevated=0: needed", self.read(log))
        self.assertNotIn("relaunching", self.read(log))

    # Wine's "runas" starts the copy with the caller's token, so the copy still lacks the full
    # token: it must only tell the user, so that there is one relaunch at most.
    def test_limited_start_relaunches_once_through_the_trusted_launch(self):
        installer = self.signed_installer()
        process, log = self.run_limited(installer)
        self.assertEqual(process.wait(60), 106, self.read(log))
        self.wait_for(log, "start: ", count=2)
        self.press(FAILURE_TEXT, IDOK)
        self.wait_for(log, "exit 106", count=2)
        text = self.read(log)
        self.assertIn("elevation: relaunching with runas", text)
        self.assertRegex(text, r'launch runas "[^"]*installer\.exe": \d+')
        second_start = text.split("start: ")[2].splitlines()[0]
        self.assertTrue(second_start.endswith(" /elevated"), second_start)
        self.assertEqual(text.count("elevation: relaunching"), 1)
        time.sleep(2)
        self.assertEqual(self.read(log).count("start: "), 2)

    def test_untrusted_copy_is_not_relaunched_and_the_refusal_handler_asks(self):
        installer = self.signed_installer(sign=False)
        process, log = self.run_limited(installer)
        self.press(DAMAGED_TEXT, IDNO)
        self.assertEqual(process.wait(60), 106, self.read(log))
        text = self.read(log)
        self.assertRegex(text, r'launch runas "[^"]*installer\.unsigned\.exe": refused')
        self.assertIn("damaged-files prompt for", text)
        self.assertEqual(text.count("start: "), 1)


if __name__ == "__main__":
    unittest.main()
