"""The suite's base library as the installer uses it: the signature check (table entry 10,
or the trust object when the entry is missing) on files signed by the suite's own signer, by
a stranger, unsigned or tampered with; and an "InitLibs" that refuses, after which the
library counts as unavailable and the OS version comes from the system."""
import subprocess
import time
import unittest

from test_suite_detection import detected, trusting_installer
from vdbtest import BIN_DIR, OS_BITNESS, WineTestCase, win

import vdbsuite  # noqa: E402 (found through the path vdbtest sets)
import vdbwine  # noqa: E402


def report_windows_10(prefix):
    """Wine then answers 10.0 to RtlGetVersion but, as Windows does for a program without a
    compatibility manifest, 6.2 to GetVersionExW."""
    vdbwine.end_session(prefix)
    with open(prefix / "user.reg", "a", encoding="utf-8") as f:
        f.write(f'\n[Software\\\\Wine] {int(time.time())}\n"Version"="win10"\n')


class SuiteLibrary(WineTestCase):
    def signed_samples(self, suite) -> dict:
        """Sample files in the suite folder -> whether the suite's check must accept them."""
        built = vdbsuite.suite_build_dir() / "unsigned" / "VaRazaVadi.exe"
        samples = suite.folder / "samples"
        samples.mkdir()
        vdbsuite.sign(built, samples / "by_suite.exe")
        vdbsuite.sign(built, samples / "by_stranger.exe", signer="stranger")
        (samples / "unsigned.exe").write_bytes(built.read_bytes())
        tampered = bytearray((samples / "by_suite.exe").read_bytes())
        tampered[len(tampered) // 3] ^= 0x01
        (samples / "tampered.exe").write_bytes(bytes(tampered))
        return {samples / "by_suite.exe": True, samples / "by_stranger.exe": False,
                samples / "unsigned.exe": False, samples / "tampered.exe": False,
                samples / "missing.exe": False}

    def test_signature_check_through_the_table_and_the_trust_object(self):
        suite = vdbsuite.provision(self.prefix)
        cases = ";".join(f"{win(path)}={int(ok)}" for path, ok in self.signed_samples(suite).items())
        for mode, through in (("", "verify"), ("no-check-entry", "create-object")):
            with self.subTest(mode=mode or "table entry"):
                (suite.folder / "journal.log").unlink(missing_ok=True)
                result = subprocess.run(
                    ["wine", str(BIN_DIR / "unit_config.exe"), "--gtest_filter=ProvisionedSuiteLibrary.*"],
                    env=self.env(VDB_SUITE_FOLDER=suite.windows_path, VDB_SIGNATURE_CASES=cases,
                                 VDB_BASELIB_MODE=mode),
                    capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("[  PASSED  ] 1 test", result.stdout)
                self.assertTrue(suite.events("baselib", through), suite.journal())
                self.assertEqual(len(suite.events("baselib", "init")), 1, "loaded once for eight first users")

    def test_os_version_comes_from_the_library_unless_it_refuses(self):
        suite = vdbsuite.provision(self.prefix)
        report_windows_10(self.prefix)
        _, log = self.run_installer("/s", exe=trusting_installer(self))
        self.assertEqual(detected(log)["os"], f"10.0-{OS_BITNESS}", log)

        (suite.folder / "journal.log").unlink()
        _, log = self.run_installer("/s", exe=trusting_installer(self), env=self.env(VDB_BASELIB_MODE="refuse-init"))
        facts = detected(log)
        self.assertIn("suite library refused InitLibs", log)
        self.assertEqual(facts["library"], "unavailable")
        self.assertEqual(facts["os"], f"6.2-{OS_BITNESS}", "GetVersionExW's answer, lowered for a program without a manifest")
        self.assertEqual([e.event for e in suite.events("baselib")], ["load", "init-refused"])


if __name__ == "__main__":
    unittest.main()
