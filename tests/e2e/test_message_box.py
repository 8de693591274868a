"""The skinned message box of the real executable on an X display of its own: drawn from the
skin (logo, icon, buttons), answered and dragged with the real pointer. Without a suite the
start-up asks "Please install ... first" with OK and "Go to website" (Yes/No); a guard held by
another process brings up the already-running box."""
import re
import subprocess
import time
import unittest

import vdbscreen
from vdbtest import ARTIFACTS, SOURCE_DIR, WineTestCase
import vdbwine  # found through the path vdbtest sets  # noqa: E402

QUESTION = "Please install a Tarvo Halvex product first"
IDOK = 1
WM_KEYDOWN, VK_TAB, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RIGHT = 0x0100, 0x09, 0x0D, 0x1B, 0x25, 0x27
ROLE_STATIC, ROLE_PUSHBUTTON, STATE_FOCUSED = 0x29, 0x2B, 0x4
ACCESSIBLE_CHILD = re.compile(r"child (\d+) role=0x([0-9A-F]+) state=0x([0-9A-F]+) .* name=(.*) value=")
# Each guard, held by another process, and the start of the text of the box it brings up.
GUARD_BOXES = ((r"Local\QTarvoSafeI18NInstaller_OffUpd", "An installation process of Tarvo Halvex"),
               (r"Local\QTarvoSafeI18NInstaller", "An installation/uninstallation process"))


@unittest.skipUnless(vdbscreen.HAVE_SCREEN_TOOLS, "needs Xvfb, xdotool and ImageMagick")
class MessageBoxOnScreenTest(WineTestCase):
    def setUp(self):
        super().setUp()
        self.display = vdbscreen.start_display(self)

    def shown_box(self, run, text):
        box = run.message_box(text)
        time.sleep(1)  # the first paint reaches the X server
        found = [w for w in vdbscreen.windows_of_class(self, "#32770") if w["hwnd"] == box]
        self.assertEqual(len(found), 1, self.dialogs())
        self.assertTrue(found[0]["visible"])
        return found[0]

    def show_question(self):
        run = self.start(env=self.env(DISPLAY=self.display))
        return run, self.shown_box(run, QUESTION)

    def assert_head_band_and_icon_from_the_skin(self, shot, box):
        left, top, _, _ = box["rect"]
        resources = SOURCE_DIR / "resources"
        self.assertEqual(vdbscreen.pixel(shot, left + 30 + 25, top + 62 + 25),
                         vdbscreen.pixel(resources / "skin_information.png", 25, 25), "the icon at (30, 62)")
        # The logo at (0, 0): its white shield, and the background through its clear pixels.
        self.assertEqual(vdbscreen.pixel(shot, left + 20, top + 18), "#FFFFFF")
        self.assertEqual(vdbscreen.pixel(shot, left + 40, top + 18),
                         vdbscreen.pixel(resources / "skin_message_box_background.png", 40, 18))

    def test_drawn_from_the_skin_and_answered_with_the_pointer(self):
        run, box = self.show_question()
        left, top, right, bottom = box["rect"]
        self.assertEqual((right - left, bottom - top), (520, 200))
        self.assertEqual(box["caption"], "Tarvo Halvex")
        # Centred on the screen (no owner).
        self.assertEqual(((left + right) // 2, (top + bottom) // 2), (512, 384))

        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "message_box.png")
        self.assert_head_band_and_icon_from_the_skin(shot, box)

        # "Go to website" is button 3 (No): right edge 20 pixels in, bottom 20 pixels up.
        vdbscreen.click(self.display, right - 20 - 69, bottom - 20 - 15)
        self.assertEqual(run.wait(30), 0, run.log())
        self.assertIn("message box answer: 7", run.log())
        self.assertIn("tarvohalvex.example", run.log())

    def test_already_running_box_is_drawn_from_the_skin(self):
        """The box comes before the start-up's own GDI+ step, for either guard."""
        for number, (guard, text) in enumerate(GUARD_BOXES):
            with self.subTest(guard=guard), self.hold_mutex(guard):
                run = self.start(env=self.env(DISPLAY=self.display))
                box = self.shown_box(run, text)
                shot = vdbscreen.screenshot(self.display, ARTIFACTS / f"already_running_{number}.png")
                self.assert_head_band_and_icon_from_the_skin(shot, box)
                self.press_box(run, text, IDOK)
                self.assertEqual(run.wait(30), 105, run.log())

    def test_texts_captions_and_edges_stand_out(self):
        run, box = self.show_question()
        left, top, right, bottom = box["rect"]
        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "message_box_contrast.png")
        button_left, button_top = right - 20 - 138, bottom - 20 - 30  # "Go to website"
        # (what, rectangle, the least ratio: 4.5 for text, 3 for edges)
        cases = (("text", (left + 110, top + 62, 300, 50), 4.5),
                 ("button caption", (button_left + 10, button_top + 5, 118, 20), 4.5),
                 ("button edge", (button_left + 20, button_top - 1, 98, 3), 3))
        for name, (x, y, width, height), least in cases:
            with self.subTest(name):
                self.assertGreaterEqual(vdbscreen.ink_contrast(shot, x, y, width, height), least)
        self.press_box(run, QUESTION, 6)
        self.assertEqual(run.wait(30), 0, run.log())

    def test_help_box_is_drawn_from_the_skin(self):
        run = self.start(None, "/?", env=self.env(DISPLAY=self.display))
        box = self.shown_box(run, "/rebootcode")
        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "help_box.png")
        self.assert_head_band_and_icon_from_the_skin(shot, box)
        left, top, right, bottom = box["rect"]
        # One line per switch and code row, each below the one before: far taller than a
        # one-line box, and its OK button drawn at the bottom right.
        self.assertGreater(bottom - top, 400)
        # The OK button's top edge (138 x 30, 20 pixels in from the bottom right) on the white body.
        self.assertEqual(vdbscreen.pixel(shot, right - 10, bottom - 60), "#FFFFFF")
        self.assertNotEqual(vdbscreen.pixel(shot, right - 20 - 69, bottom - 20 - 30), "#FFFFFF", "the OK button")
        self.press_box(run, "/rebootcode", IDOK)
        self.assertEqual(run.wait(30), 0, run.log())

    def readable(self, box):
        """[(role, name, focused)] of the box's children, read through the accessibility API."""
        result = self.tool("accessible", box["hwnd"])
        self.assertEqual(result.returncode, 0, result.stderr)
        return [(int(m.group(2), 16), m.group(4), bool(int(m.group(3), 16) & STATE_FOCUSED))
                for m in map(ACCESSIBLE_CHILD.match, result.stdout.splitlines()) if m]

    def test_read_by_a_screen_reader_and_answered_by_keyboard(self):
        cases = (("Enter on the default button", [VK_RETURN], 6),
                 ("an arrow to Go to website, Enter", [VK_RIGHT, VK_RETURN], 7),
                 ("Tab there and back, Enter", [VK_TAB, VK_TAB, VK_RETURN], 6),
                 ("Esc closes as the close command would", [VK_LEFT, VK_ESCAPE], 2))
        for name, keys, answer in cases:
            with self.subTest(name):
                run, box = self.show_question()
                self.assertEqual(self.readable(box), [(ROLE_STATIC, QUESTION + ".", False), (ROLE_PUSHBUTTON, "OK", True),
                                                      (ROLE_PUSHBUTTON, "Go to website", False)])
                if keys[0] == VK_RIGHT:
                    self.tool("post", box["hwnd"], WM_KEYDOWN, VK_RIGHT, 1)
                    time.sleep(0.5)
                    self.assertEqual([focused for *_, focused in self.readable(box)], [False, False, True])
                    keys = keys[1:]
                for key in keys:
                    self.tool("post", box["hwnd"], WM_KEYDOWN, key, 1)
                self.assertEqual(run.wait(30), 0, run.log())
                self.assertIn(f"message box answer: {answer}", run.log())
                self.assertEqual("tarvohalvex.example" in run.log(), answer == 7, run.log())

    def test_drawn_at_192_dpi_without_a_band_under_its_head(self):
        vdbwine.end_session(self.prefix)
        for key in (r"HKCU\Control Panel\Desktop",
                    r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
            vdbwine.run_wine(self.prefix, ["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "192", "/f"],
                             timeout=60, capture_output=True, env=self.env())
        run, box = self.show_question()
        left, top, right, bottom = box["rect"]
        self.assertEqual((right - left, bottom - top), (1040, 400))
        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "message_box_192dpi.png")
        # Right of the logo and the text, from just under the head band (76 rows) to the buttons:
        # the white body, no pale stripe of the band's edge stretched down it.
        rows = vdbscreen.gray_rows(shot, left + 960, top + 80, 60, 210)
        self.assertEqual({value for row in rows for value in row}, {255})
        self.press_box(run, QUESTION, 6)
        self.assertEqual(run.wait(30), 0, run.log())

    def test_a_press_on_empty_space_drags_the_box(self):
        run, box = self.show_question()
        left, top, _, _ = box["rect"]
        for args in (["mousemove", str(left + 300), str(top + 20)], ["mousedown", "1"],
                     ["mousemove", str(left + 340), str(top + 60)], ["mousemove", str(left + 360), str(top + 80)],
                     ["mouseup", "1"]):
            vdbscreen.xdotool(self.display, *args)
            time.sleep(0.3)
        moved = [w for w in vdbscreen.windows_of_class(self, "#32770") if w["hwnd"] == box["hwnd"]][0]
        self.assertEqual(moved["rect"][:2], (left + 60, top + 60), "the box followed the pointer")
        self.assertIsNone(run.process.poll(), "a drag is no answer")
        self.press_box(run, QUESTION, 6)
        self.assertEqual(run.wait(30), 0, run.log())
        self.assertIn("message box answer: 6", run.log())


@unittest.skipUnless(vdbscreen.HAVE_SCREEN_TOOLS, "needs Xvfb, xdotool and ImageMagick")
class ChineseMessageBoxTest(WineTestCase):
    """The zh-TW texts drawn with a CJK font (a Debian font package, found by Wine through
    fontconfig), not as empty boxes."""

    def test_traditional_chinese_box_shows_glyphs(self):
        display = vdbscreen.start_display(self)
        exe = self.pack("zh-tw.exe", "--set", "default.force_lang=1", "--set", "default.appname=zh-TW")
        run = self.start(exe, env=self.env(DISPLAY=display))
        box = run.message_box("請先安裝 Tarvo Halvex 產品。")
        time.sleep(1)
        left, top, _, _ = [w for w in vdbscreen.windows_of_class(self, "#32770") if w["hwnd"] == box][0]["rect"]
        shot = vdbscreen.screenshot(display, ARTIFACTS / "message_box_zh_tw.png")
        # The line starts 110 pixels in, beside the 50-pixel icon at y 62, with four CJK
        # characters. Missing glyphs are drawn as hollow boxes (6 pixels wide each), which no
        # column crosses more than twice; the strokes of the first character, 16 pixels wide,
        # are crossed three times and more.
        width = 22
        rows = vdbscreen.gray_rows(shot, left + 110, top + 62, width, 50)

        def crossings(column):
            ink = [row[column] < 128 for row in rows]
            return sum(1 for i, dark in enumerate(ink) if dark and (i == 0 or not ink[i - 1]))
        self.assertGreaterEqual(max(map(crossings, range(width))), 3, "glyphs, not empty boxes")
        self.press_box(run, "請先安裝 Tarvo Halvex 產品。", 7)
        self.assertEqual(run.wait(30), 0, run.log())


if __name__ == "__main__":
    unittest.main()
