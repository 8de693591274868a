"""The skin toolkit in a real window under Xvfb: the real mouse (xdotool) clicks a text
button, a check box, a markup link and an image button of tools/skin_host.exe, which logs the
WM_COMMAND ids it receives; a screenshot is kept under the build's test-artifacts/<arch>/.

The test runs on an X display of its own: it moves the one pointer of its display and
photographs the whole screen, which must not meet the windows of tests running beside it."""
import re
import subprocess
import time
import unittest
from pathlib import Path

import vdbscreen
from vdbtest import ARTIFACTS, BIN_DIR, SOURCE_DIR, WineTestCase, win

HOST = BIN_DIR / "skin_host.exe"
ORIGIN = (100, 100)  # the host window's top-left corner on the screen


@unittest.skipUnless(vdbscreen.HAVE_SCREEN_TOOLS, "needs Xvfb, xdotool and ImageMagick")
class SkinHostTest(WineTestCase):
    def setUp(self):
        super().setUp()
        self.display = vdbscreen.start_display(self)
        self.log = self.work / "host.log"
        self.process = subprocess.Popen(["wine", str(HOST), win(self.log), *map(str, ORIGIN)],
                                        env=self.env(DISPLAY=self.display),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: self.process.poll() is None and self.process.kill())
        self.wait_for(lambda text: "ready" in text, "the host window")
        text = self.log.read_text(encoding="utf-8")
        self.controls = {}
        for match in re.finditer(r"control (\d+) (-?\d+) (-?\d+) (-?\d+) (-?\d+)", text):
            self.controls.setdefault(int(match.group(1)), tuple(map(int, match.groups()[1:])))
        self.link = tuple(map(int, re.search(r"link (\d+) (\d+) (\d+) (\d+)", text).groups()))
        time.sleep(0.5)  # let the first paint reach the X server

    def wait_for(self, predicate, what, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            text = self.log.read_text(encoding="utf-8") if self.log.exists() else ""
            if predicate(text):
                return text
            if self.process.poll() is not None:
                self.fail(f"host ended ({self.process.returncode}) before {what}:\n{text}")
            time.sleep(0.1)
        self.fail(f"no {what} within {timeout} s:\n{text}")

    def commands(self):
        text = self.log.read_text(encoding="utf-8")
        return [(int(m.group(1)), int(m.group(2)), int(m.group(3)))
                for m in re.finditer(r"command (\d+) code (\d+) checked (\d)", text)]

    def move_to(self, rect):
        x = ORIGIN[0] + (rect[0] + rect[2]) // 2
        y = ORIGIN[1] + (rect[1] + rect[3]) // 2
        vdbscreen.xdotool(self.display, "mousemove", x, y)
        time.sleep(0.3)

    def click(self, rect, expected_count):
        self.move_to(rect)
        vdbscreen.xdotool(self.display, "click", 1)
        self.wait_for(lambda _: len(self.commands()) >= expected_count, f"command {expected_count}")

    def test_clicks_reach_the_host_and_the_skin_is_drawn(self):
        self.click(self.controls[5000], 1)  # Install (text button)
        self.click(self.controls[2001], 2)  # check box
        self.click(self.link, 3)  # "button:31" link inside the label
        self.assertEqual(self.commands(), [(5000, 0, 0), (2001, 0, 1), (31, 0, 1)])

        self.move_to(self.controls[5000])  # hover frame in the picture
        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "skin_host.png")

        resources = SOURCE_DIR / "resources"
        # The progress bar at 50 %: fill on the left half, track on the right.
        self.assertEqual(vdbscreen.pixel(shot, ORIGIN[0] + 100, ORIGIN[1] + 273), vdbscreen.pixel(resources / "skin_progress_fill.png", 376, 3))
        self.assertEqual(vdbscreen.pixel(shot, ORIGIN[0] + 400, ORIGIN[1] + 273), vdbscreen.pixel(resources / "skin_progress_track.png", 400, 3))
        # The close button's transparent corner shows the skinned background beneath it.
        close = self.controls[8]
        self.assertEqual(vdbscreen.pixel(shot, ORIGIN[0] + close[0], ORIGIN[1] + close[1]),
                         vdbscreen.pixel(resources / "skin_dialog_background.png", 4, close[1]))
        # Its white cross is drawn over that background.
        self.assertEqual(vdbscreen.pixel(shot, ORIGIN[0] + close[0] + 11, ORIGIN[1] + close[1] + 11), "#FFFFFF")

        self.click(close, 4)  # image button: the host closes
        self.assertEqual(self.commands()[-1][0], 8)
        self.assertEqual(self.process.wait(timeout=30), 0)


if __name__ == "__main__":
    unittest.main()
