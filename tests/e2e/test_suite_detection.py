"""What the installer finds out about the installed suite, seen through its step log: the
suite folder and its App Paths edge cases, the suite's version, language and channel, the OS
description, the machine identifier, the signature test that guards the suite's base library,
and the language chosen when no suite is installed."""
import re
import shutil
import subprocess
import unittest

from vdbtest import OS_BITNESS, WORK_ROOT, WineTestCase

import vdbsuite  # noqa: E402 (found through the path vdbtest sets)

_trusting = None


def trusting_installer(case: WineTestCase):
    """The installer with the test signer pinned as the maker's certificate (made once)."""
    global _trusting
    if _trusting is None or not _trusting.exists():
        out = WORK_ROOT / "variants" / "trusts-test-signer.exe"
        out.parent.mkdir(parents=True, exist_ok=True)
        case.pack("trust.exe", "--trust-test-signer").replace(out)
        _trusting = out
    return _trusting


def detected(log: str) -> dict:
    """The facts of the "detect: ..." lines."""
    facts = {}
    for key, pattern in {
        "folder": r'detect: suite folder "(.*)"', "tray": r'detect: tray path "(.*)"',
        "mid": r'detect: machine identifier "(.*)"', "version": r'detect: suite version "(.*)"',
        "language": r'detect: suite language "(.*)", channel', "channel": r'channel "(.*)"\s*$',
        "library": r"detect: suite base library (\S+)", "os": r'detect: OS "(.*)"',
        "chosen": r"\] language (\S+), suite folder", "config_folder": r'language \S+, suite folder "(.*)"',
    }.items():
        match = re.search(pattern, log, re.M)
        facts[key] = match.group(1) if match else None
    return facts


class SuiteDetection(WineTestCase):
    def run_detection(self, exe=None, env=None):
        code, log = self.run_installer("/s", exe=exe or trusting_installer(self), env=env)
        self.assertNotEqual(code, 101, log)
        return detected(log), log

    def test_detects_the_provisioned_suite(self):
        suite = vdbsuite.provision(self.prefix, zazaz_version="3.1.0.7", language="ru", channel="store")
        facts, log = self.run_detection()
        self.assertEqual(facts["folder"], suite.windows_path)
        self.assertEqual(facts["config_folder"], suite.windows_path)
        self.assertEqual(facts["tray"], suite.windows_path + "\\safemon\\Rerevurev.exe")
        self.assertEqual(facts["version"], "3.1.0.7")
        self.assertEqual((facts["language"], facts["channel"]), ("ru", "store"))
        self.assertEqual(facts["chosen"], "en", "an installed suite always gets English")
        self.assertEqual(facts["library"], "loaded")
        self.assertRegex(facts["os"], rf"^\d+\.\d+-{OS_BITNESS}$")
        self.assertRegex(facts["mid"], r"^[0-9a-f]{32}$")
        # Detection loads the base library once and takes the OS description from its table
        # (later steps of the run may ask it to verify files).
        self.assertEqual([e.event for e in suite.events("baselib")][:3], ["load", "init", "osversion"])
        self.assertEqual(len(suite.events("baselib", "load")), 1)
        osversion = suite.events("baselib", "osversion")[0].fields
        self.assertEqual(facts["os"].split("-")[0], f"{osversion['major']}.{osversion['minor']}")

    def test_signature_test_guards_the_base_library(self):
        suite = vdbsuite.provision(self.prefix)
        library = suite.folder / "Zoduvidid.dll"
        unsigned = (vdbsuite.suite_build_dir() / "unsigned" / "Zoduvidid.dll").read_bytes()
        signed = library.read_bytes()
        tampered = bytearray(signed)
        tampered[len(unsigned) // 2] ^= 0x01  # inside the signed image

        def stranger():
            staged = self.work / "unsigned.dll"
            staged.write_bytes(unsigned)
            vdbsuite.sign(staged, library, signer="stranger")

        cases = [
            ("signed by the pinned test signer", lambda: library.write_bytes(signed), None, "loaded"),
            ("signed by a stranger", stranger, "signer not pinned", "unavailable"),
            ("unsigned", lambda: library.write_bytes(unsigned), "no signature", "unavailable"),
            ("tampered after signing", lambda: library.write_bytes(bytes(tampered)), "invalid signature", "unavailable"),
        ]
        for name, prepare, refusal, state in cases:
            with self.subTest(name):
                prepare()
                facts, log = self.run_detection()
                self.assertEqual(facts["library"], state, log)
                if refusal:
                    self.assertIn(f"refused: {refusal}", log)
        # The shipped pin names the maker's certificate, not the test signer.
        library.write_bytes(signed)
        code, log = self.run_installer("/s")
        self.assertIn("refused: signer not pinned", log)

    def test_app_paths_edge_cases(self):
        with self.subTest("registered folder deleted"):
            suite = vdbsuite.provision(self.prefix)
            shutil.rmtree(suite.folder)
            facts, log = self.run_detection()
            self.assertEqual(facts["folder"], suite.windows_path, "detection keeps the stored text")
            self.assertEqual(facts["config_folder"], "", "the configuration counts the suite as not installed")
            self.assertEqual((facts["version"], facts["language"], facts["library"]), ("", "", "unavailable"))
        for length, tray_empty in ((259, True), (258, False)):
            with self.subTest(f"{length} characters without a trailing backslash"):
                path = "C:\\" + "\\".join(["t" * 50] * 4) + "\\"
                path += "x" * (length - len(path))
                self.assertEqual(len(path), length)
                vdbsuite.provision(self.prefix, path=path)
                facts, log = self.run_detection()
                self.assertEqual(facts["tray"], "" if tray_empty else path + "\\safemon\\Rerevurev.exe", log)

    def test_config_ini_cases(self):
        cases = [
            ("no config.ini", dict(without=["config"]), ("", "")),
            ("keys missing", dict(language="", channel=""), ("en", "")),
            ("both keys", dict(language="tr", channel="partner"), ("tr", "partner")),
        ]
        for name, options, expected in cases:
            with self.subTest(name):
                (vdbsuite.unix_path(self.prefix, vdbsuite.default_suite_path(self.prefix)) / "config.ini").unlink(
                    missing_ok=True)
                vdbsuite.provision(self.prefix, **options)
                facts, _ = self.run_detection()
                self.assertEqual((facts["language"], facts["channel"]), expected)

    def stored_mid(self) -> str:
        result = subprocess.run(["wine", "reg", "query", r"HKLM\Software\TarvoSafe\Liveup", "/v", "mid"],
                                env=self.env(), capture_output=True, text=True, timeout=60)
        match = re.search(r"mid\s+REG_SZ\s+(\S*)", result.stdout)
        return match.group(1) if match else ""

    def test_machine_identifier_cases(self):
        vdbsuite.provision(self.prefix)
        identifier = "0123456789abcdef0123456789abcdef"
        check = vdbsuite.digest_text(identifier)
        cases = [
            ("valid stored value", identifier + check, True),
            ("upper-case check half", identifier + check.upper(), True),
            ("check half does not match", identifier + vdbsuite.digest_text("x"), False),
            ("63 characters", (identifier + check)[:63], False),
            ("65 characters", identifier + check + "0", False),
        ]
        derived = None
        for name, stored, reused in cases:
            with self.subTest(name):
                vdbsuite.set_stored_machine_id(self.prefix, stored)
                facts, _ = self.run_detection()
                if reused:
                    self.assertEqual(facts["mid"], identifier)
                    self.assertEqual(self.stored_mid(), stored, "a valid value is left as it is")
                else:
                    self.assertNotEqual(facts["mid"], identifier)
                    self.assertEqual(self.stored_mid(), facts["mid"] + vdbsuite.digest_text(facts["mid"]))
                    derived = derived or facts["mid"]
                    self.assertEqual(facts["mid"], derived, "the hardware gives the same identifier each time")

    def test_language_without_a_suite_follows_the_ui_language(self):
        # Every language the texts carry is offered, Simplified Chinese and Portuguese too.
        cases = [("ru_RU", 1049, "ru"), ("zh_CN", 2052, "zh-CN"), ("es_ES", 3082, "es"), ("pt_BR", 1046, "pt"),
                 ("zh_TW", 1028, "zh-TW"), ("tr_TR", 1055, "tr")]
        for locale, langid, expected in cases:
            with self.subTest(locale=locale, langid=langid):
                facts, log = self.run_detection(env=self.env(LC_ALL=f"{locale}.UTF-8"))
                self.assertEqual(facts["chosen"], expected, log)
        with self.subTest("suite installed"):
            vdbsuite.provision(self.prefix)
            facts, _ = self.run_detection(env=self.env(LC_ALL="ru_RU.UTF-8"))
            self.assertEqual(facts["chosen"], "en")

    def test_forced_language(self):
        forced = self.pack("forced.exe", "--set", "default.force_lang=1", "--set", "default.appname=ru")
        facts, _ = self.run_detection(exe=forced, env=self.env(LC_ALL="tr_TR.UTF-8"))
        self.assertEqual(facts["chosen"], "ru")
        missing = self.pack("missing.exe", "--set", "default.force_lang=1", "--set", "default.appname=xx")
        code, log = self.run_installer("/s", exe=missing)
        self.assertEqual(code, 101, log)


if __name__ == "__main__":
    unittest.main()
