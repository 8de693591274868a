"""Start-up through the real executable: language section, guards, GDI+, the silent branch
without a suite."""
import unittest

from vdbtest import WineTestCase

IDOK, IDYES, IDNO = 1, 6, 7
OWN_GUARD = r"Local\QTarvoSafeI18NInstaller_OffUpd"
SUITE_INSTALLER_GUARD = r"Local\QTarvoSafeI18NInstaller"


class StartupTest(WineTestCase):
    def test_silent_run_without_suite_ends_with_119(self):
        code, log = self.run_installer("/s")
        self.assertEqual(code, 119, log)
        self.assertIn("guards taken", log)
        self.assertEqual(self.dialogs().strip(), "")

    def test_missing_language_section_ends_with_101_before_any_guard(self):
        texts = self.work / "texts.ini"
        texts.write_text("[default]\nlanguages=en;\n[ru]\ntitle=x\n", encoding="utf-8")
        variant = self.pack("no-en.exe", "--texts", texts)
        for args in (["/s"], []):
            code, log = self.run_installer(*args, exe=variant)
            self.assertEqual(code, 101, log)
            self.assertNotIn("guards taken", log)
            self.assertNotIn("is held", log)

    def test_forced_language_without_section_ends_with_101(self):
        variant = self.pack("forced.exe", "--set", "default.force_lang=1", "--set", "default.appname=xx")
        code, log = self.run_installer("/s", exe=variant)
        self.assertEqual(code, 101, log)

    def test_gdiplus_missing_ends_with_102(self):
        code, log = self.run_installer("/s", env=self.env(WINEDLLOVERRIDES="mscoree,mshtml=;gdiplus=d"))
        self.assertEqual(code, 102, log)
        self.assertIn("gdiplus.dll cannot be loaded", log)

    def test_second_instance_while_first_holds_the_guard(self):
        first = self.start()
        # Without a suite the first copy asks to install it and keeps its guard meanwhile.
        first.wait_for_log("offering its web page")

        code, log = self.run_installer("/s")
        self.assertEqual(code, 105, log)
        self.assertIn(OWN_GUARD, log)

        second = self.start()
        second.wait_for_log("is held")
        self.press_box(second, "An installation process of Tarvo Halvex", IDOK)
        self.assertEqual(second.wait(30), 105, second.log())

        self.press_box(first, "Please install a Tarvo Halvex product first", IDYES)
        self.assertEqual(first.wait(30), 0, first.log())
        self.assertNotIn("open url", first.log())

    def test_suite_installer_holding_its_guard_ends_with_105(self):
        with self.hold_mutex(SUITE_INSTALLER_GUARD):
            code, log = self.run_installer("/s")
            self.assertEqual(code, 105, log)
            self.assertIn(SUITE_INSTALLER_GUARD + " is held", log)

            interactive = self.start()
            interactive.wait_for_log("is held")
            self.press_box(interactive, "An installation/uninstallation process", IDOK)
            self.assertEqual(interactive.wait(30), 105, interactive.log())

    def test_interactive_without_suite_offers_the_web_page(self):
        run = self.start()
        run.wait_for_log("offering its web page")
        self.press_box(run, "Please install a Tarvo Halvex product first", IDNO)
        self.assertEqual(run.wait(30), 0, run.log())
        self.assertRegex(run.log(), r"launch .*\"https://www\.tarvohalvex\.example/en/\": started")


if __name__ == "__main__":
    unittest.main()
