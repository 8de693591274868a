"""The interactive run's main window on the demo suite, through the real executable: the
database lines, Install, progress to 100, the success report and the suite started again;
the checks that close it or leave it waiting; the real pointer, the drop shadow and a
screenshot on an X display of its own."""
import os
import re
import subprocess
import time
import unittest

import vdbscreen
import vdbsilent
import vdbsuite
import vdbsuite_services
import vdbwine
from vdbsilent import SilentTestCase
from vdbtest import ARTIFACTS, BIN_DIR, SOURCE_DIR

MAIN_CLASS = "QTarvoInstallerClass"
SHADOW_CLASS = "QTarvoInstallerShadowClass"
WM_COMMAND, WM_CLOSE = 0x0111, 0x0010
WM_KEYDOWN, WM_SYSKEYDOWN, VK_TAB, VK_RETURN, VK_ESCAPE, VK_F4 = 0x0100, 0x0104, 0x09, 0x0D, 0x1B, 0x73
ALT_DOWN = 0x20000001  # lParam of a key pressed with Alt held
ROLE_STATIC, ROLE_PUSHBUTTON, ROLE_PROGRESS = 0x29, 0x2B, 0x30
STATE_FOCUSABLE = 0x100000
EVENT_FOCUS, EVENT_VALUE = 0x8005, 0x800E
ACCESSIBLE_CHILD = re.compile(r"child (\d+) role=0x([0-9A-F]+) state=0x([0-9A-F]+) at=(-?\d+),(-?\d+),(\d+),(\d+) "
                              r"name=(.*) value=(.*)$")
ID_INSTALL, ID_CLOSE, ID_PROGRESS, IDOK = 5000, 8, 0xFFFF, 1
RECORD_KEY = r"SOFTWARE\Tarvo Halvex\OfflineUpdate"


class MainWindowCase(SilentTestCase):
    def start_window(self, exe=None, env=None):
        run = self.start(exe or vdbsilent.payload_variant(), env=env)
        run.wait_for_log("main window: ready", timeout=60)
        return run, self.main_window(run)

    def main_window(self, run):
        windows = [w for w in vdbscreen.windows_of_class(self, MAIN_CLASS) if w["visible"]]
        self.assertEqual(len(windows), 1, run.log())
        return windows[0]

    def post(self, window, message, wparam=0, lparam=0):
        self.assertEqual(self.tool("post", window["hwnd"], message, wparam, lparam).returncode, 0)

    def finish(self, run, timeout=120):
        self.assertEqual(run.wait(timeout), 0, run.log())
        return run.log()

    def accessible_children(self, window):
        """[(role, name, value, state, (x, y, width, height))] of the window's client children,
        read through the accessibility API from another process."""
        result = self.tool("accessible", window["hwnd"])
        self.assertEqual(result.returncode, 0, result.stderr)
        return [(int(m.group(2), 16), m.group(8), m.group(9), int(m.group(3), 16), tuple(map(int, m.group(4, 5, 6, 7))))
                for m in map(ACCESSIBLE_CHILD.match, result.stdout.splitlines()) if m]


class MainWindowTest(MainWindowCase):
    def test_install_places_the_files_reports_and_starts_the_suite(self):
        run, window = self.start_window()
        self.assertIn('main window: database "Bitdefender Virus Database" "2016-03-0', run.log())
        left, top, right, bottom = window["rect"]
        self.assertEqual((right - left, bottom - top), (552, 378))
        self.assertEqual(window["caption"], "Tarvo Halvex")

        # Screen readers see the windowless controls.
        children = self.accessible_children(window)
        self.assertEqual([(role, name) for role, name, *_ in children],
                         [(ROLE_STATIC, "Bitdefender Virus Database"), (ROLE_STATIC, children[1][1]),
                          (ROLE_PUSHBUTTON, "Install"), (ROLE_PUSHBUTTON, "Close")], children)
        self.assertRegex(children[1][1], r"^2016-03-0\d$")
        self.assertTrue(children[2][3] & STATE_FOCUSABLE)

        events = subprocess.Popen(["wine", str(BIN_DIR / "wintool.exe"), "events", window["hwnd"], "15000"],
                                  env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.addCleanup(events.stdout.close)
        self.addCleanup(lambda: events.poll() is None and events.kill())
        self.assertEqual(events.stdout.readline().strip(), "listening")
        self.post(window, WM_KEYDOWN, VK_TAB, 1)  # to the close button and back: two focus events
        self.post(window, WM_KEYDOWN, VK_TAB, 1)
        self.post(window, WM_KEYDOWN, VK_RETURN, 1)  # Enter presses Install, the focused button
        run.wait_for_log("installation started")
        run.wait_for_log("main window: progress ")
        children = self.accessible_children(window)
        progress = [c for c in children if c[0] == ROLE_PROGRESS]
        self.assertEqual(len(progress), 1, children)
        self.assertEqual(progress[0][1], "Installing...")
        self.assertRegex(progress[0][2], r"^\d+%$")
        self.assertNotIn(ROLE_PUSHBUTTON, [c[0] for c in children], "Install and close are hidden while installing")
        self.post(window, WM_COMMAND, ID_PROGRESS, 5)  # a scale of 0 is ignored
        self.post(window, WM_CLOSE)  # ignored while installing, and so are Esc and Alt+F4
        self.post(window, WM_KEYDOWN, VK_ESCAPE, 1)
        self.post(window, WM_SYSKEYDOWN, VK_F4, ALT_DOWN)
        log = self.finish(run)
        self.assertEqual(log.count("close refused while installing"), 2, log)
        self.assertNotIn("main window: Esc", log)
        self.assertNotIn("progress 5/0", log)
        percents = [int(line.rsplit(" ", 1)[1].rstrip("%")) for line in log.splitlines()
                    if "main window: progress " in line]
        self.assertEqual(percents, sorted(percents), "the bar only rises")
        self.assertEqual(percents[-1], 100)
        self.assertIn("main window: worker result 0", log)
        self.assertIn("finish: starting", log)
        self.assertPlaced(vdbsilent.engine_files())
        received = [line.split()[1:] for line in events.communicate(timeout=30)[0].splitlines()]
        # Tab to close and back; then, as Install goes, to the progress (the only child then),
        # and at the end to the finished text (after the two database lines).
        self.assertEqual([e for e in received if int(e[0], 16) == EVENT_FOCUS],
                         [["0x8005", "4"], ["0x8005", "3"], ["0x8005", "1"], ["0x8005", "3"]])
        self.assertIn(EVENT_VALUE, [int(e[0], 16) for e in received])

    def test_file_missing_after_unpacking_is_shown_and_reported_as_110(self):
        run, window = self.start_window()
        run.wait_for_log("archive unpacked")
        folder = re.search(r"unpacking archive 511 into (.+)$", run.log(), re.M).group(1)
        extracted = vdbsuite.unix_path(self.prefix, folder)
        (extracted / "bd" / "Plugins" / "emalware.001").unlink()
        self.post(window, WM_COMMAND, ID_INSTALL)
        self.press_box(run, "A problem with the installation file has been detected", IDOK)
        log = self.finish(run)
        self.assertIn("main window: worker result 110", log)
        self.assertIn("main window: closing, report code 110", log)
        self.assertNotIn("finish: starting", log)

    def test_progress_at_its_scale_ends_the_display_whatever_came_before(self):
        run, window = self.start_window()
        self.post(window, WM_COMMAND, ID_PROGRESS, 3 | (7 << 16))
        run.wait_for_log("main window: progress 3/7, 42%")  # truncated, not rounded
        time.sleep(0.5)
        self.assertNotIn("worker result", run.log())
        self.post(window, WM_COMMAND, ID_PROGRESS, 7 | (7 << 16))
        log = self.finish(run, 60)
        self.assertIn("main window: progress 7/7, 100%", log)
        self.assertIn("main window: worker result 0", log)

    def test_close_button_close_message_and_keys_end_the_idle_window_without_a_report(self):
        cases = {"close button": [(WM_COMMAND, ID_CLOSE, 0)], "WM_CLOSE": [(WM_CLOSE, 0, 0)],
                 "Esc": [(WM_KEYDOWN, VK_ESCAPE, 1)], "Alt+F4": [(WM_SYSKEYDOWN, VK_F4, ALT_DOWN)],
                 "Tab to close, Enter": [(WM_KEYDOWN, VK_TAB, 1), (WM_KEYDOWN, VK_RETURN, 1)]}
        for name, messages in cases.items():
            with self.subTest(name):
                run, window = self.start_window()
                for message, wparam, lparam in messages:
                    self.post(window, message, wparam, lparam)
                log = self.finish(run, 60)
                self.assertIn("main window: closing, report code 0", log)
                self.assertNotIn("installation started", log)
                self.assertFalse(self.engine.exists() and any(self.engine.rglob("emalware.*")))


    def test_the_record_tells_an_idle_close_from_a_release_found_installed(self):
        run, window = self.start_window()
        self.post(window, WM_KEYDOWN, VK_ESCAPE, 1)
        log = self.finish(run, 60)
        record = self.machine_values(RECORD_KEY)
        self.assertEqual((record["LastResult"], record["LastOutcome"]), (0, "none"), log)

        # The same release again: found installed before the suite is touched, said as done.
        payload = vdbsilent.payload_variant()
        code, log = self.run_silent(payload)
        self.assertEqual(code, 0, log)
        installed, journal = self.engine_snapshot(), self.suite.journal()
        run, window = self.start_window(payload)
        self.post(window, WM_COMMAND, ID_INSTALL)
        log = self.finish(run)
        self.assertIn("already current: nothing to change", log)
        self.assertIn("main window: finished, ID_UPDATE_PROMPT_DONE", log)
        self.assertNotIn("action script", log)
        self.assertNotIn("result report", log, "a release found installed is not reported")
        self.assertEqual(self.engine_snapshot(), installed)
        events = [(e.component, e.event) for e in self.suite.journal()[len(journal):] if e.component != "baselib"]
        # No self-protection lift, shutdown or restart; the suite is shown as after a success.
        self.assertEqual([event for event in events if event[0] != "main"], [], events)
        self.assertIn(("main", "start"), events)
        record = self.machine_values(RECORD_KEY)
        self.assertEqual((record["LastResult"], record["LastOutcome"]), (0, "current"), log)


class NewerDatabaseTest(MainWindowCase):
    suite_options = {"installed_bd_time": 1900000000}

    def test_newer_installed_database_is_shown_and_reported(self):
        run = self.start(vdbsilent.payload_variant())
        self.press_box(run, "A newer version is already installed", IDOK)
        log = self.finish(run, 60)
        self.assertIn("main window: closing, report code 115", log)
        self.assertNotIn("main window: ready", log)


class OldWindowsTest(MainWindowCase):
    def test_windows_2003_is_refused_and_reported_as_107(self):
        vdbwine.end_session(self.prefix)
        with open(self.prefix / "user.reg", "a", encoding="utf-8") as f:
            f.write(f'\n[Software\\\\Wine] {int(time.time())}\n"Version"="win2003"\n')
        run = self.start(vdbsilent.payload_variant())
        self.press_box(run, "does not support Windows 2000 or Windows 2003", IDOK)
        log = self.finish(run, 60)
        self.assertIn("main window: closing, report code 107", log)
        self.assertNotIn("main window: ready", log)


class SelfProtectionTest(MainWindowCase):
    def test_tool_failure_closes_with_report_114(self):
        vdbsuite_services.misbehave(self.suite, "sptool-fail")
        run, window = self.start_window()
        self.post(window, WM_COMMAND, ID_INSTALL)
        log = self.finish(run, 120)
        if "self-protection not lifted" not in log:
            self.assertIn("installation started", log)  # this Windows needs no lift: the tool is not run
            self.skipTest("the system version here needs no self-protection lift")
        self.assertIn("main window: closing, report code 114", log)
        self.assertNotIn("installation started", log)


class MainWindowDriveTest(MainWindowCase):
    """Suites on drives this test gives the prefix."""

    def setUp(self):
        super(SilentTestCase, self).setUp()

    def test_network_drive_is_refused_and_the_window_closes(self):
        target = self.work / "network"
        target.mkdir()
        self.provision_on("n", target, "network")
        run, window = self.start_window()
        self.post(window, WM_COMMAND, ID_INSTALL)
        self.press_box(run, "Must be installed on a hard drive", IDOK)
        log = self.finish(run, 60)
        self.assertIn("main window: closing, report code 0", log)
        self.assertNotIn("installation started", log)

    def test_nearly_full_drive_is_refused_and_the_window_closes(self):
        self.provision_on_nearly_full_drive()
        run, window = self.start_window()
        self.post(window, WM_COMMAND, ID_INSTALL)
        self.press_box(run, "insufficient disk space", IDOK)
        log = self.finish(run, 60)
        self.assertIn("main window: closing, report code 0", log)
        self.assertNotIn("installation started", log)

    def test_read_only_suite_folder_keeps_the_window_waiting(self):
        target = self.work / "readonly"
        target.mkdir()
        self.provision_on("r", target, "hd")
        folder = str(self.suite.folder)
        if not (self.mount("--bind", folder, folder) and self.mount("-o", "remount,bind,ro", folder)):
            self.skipTest("no read-only bind mount can be made here")
        self.addCleanup(subprocess.run, ["umount", "-l", folder], capture_output=True)
        run, window = self.start_window()
        self.post(window, WM_COMMAND, ID_INSTALL)
        self.press_box(run, "cannot be created or cannot be written to", IDOK)
        run.wait_for_log("message box answer: 1")
        time.sleep(0.5)
        self.assertIsNone(run.process.poll(), "the window stays")
        self.assertTrue(self.main_window(run)["visible"])
        self.post(window, WM_COMMAND, ID_INSTALL)  # Install is still there: the same answer again
        self.press_box(run, "cannot be created or cannot be written to", IDOK)
        run.wait_for_log("message box answer: 1")
        self.post(window, WM_COMMAND, ID_CLOSE)
        log = self.finish(run, 60)
        self.assertEqual(log.count("main window: ERROR_NOTWRITEABLE"), 2)
        self.assertNotIn("installation started", log)


@unittest.skipUnless(vdbscreen.HAVE_SCREEN_TOOLS, "needs Xvfb, xdotool and ImageMagick")
class MainWindowOnScreenTest(MainWindowCase):
    def setUp(self):
        super().setUp()
        self.display = vdbscreen.start_display(self)

    def test_real_clicks_shadow_and_progress_display(self):
        run, window = self.start_window(env=self.env(DISPLAY=self.display))
        time.sleep(1)  # the first paint reaches the X server
        left, top, right, bottom = window["rect"]
        shadows = [w for w in vdbscreen.windows_of_class(self, SHADOW_CLASS) if w["visible"]]
        self.assertEqual(len(shadows), 1)
        self.assertEqual(shadows[0]["rect"], (left - 20, top - 20, right + 20, bottom + 20))
        self.assertEqual(shadows[0]["exstyle"] & 0x08080080, 0x08080080, "layered, tool window, no activation")

        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "main_window.png")
        resources = SOURCE_DIR / "resources"
        banner_left = left + 552 // 2 - 234 // 2
        self.assertEqual(vdbscreen.pixel(shot, banner_left + 117, top + 68 + 73),
                         vdbscreen.pixel(resources / "skin_banner.png", 117, 73), "the banner, drawn over the shadow")

        foreground = self.tool("foreground").stdout.strip()
        vdbscreen.click(self.display, left - 10, top + 100)  # on the shadow
        time.sleep(0.5)
        self.assertEqual(self.tool("foreground").stdout.strip(), foreground, "the shadow takes no activation")

        # A press on empty space drags the window; the shadow follows at the same offset.
        for args in (["mousemove", str(left + 40), str(top + 150)], ["mousedown", "1"],
                     ["mousemove", str(left + 20), str(top + 120)], ["mousemove", str(left), str(top + 100)],
                     ["mouseup", "1"]):
            vdbscreen.xdotool(self.display, *args)
            time.sleep(0.3)
        window = self.main_window(run)
        self.assertEqual(window["rect"][:2], (left - 40, top - 50), "the window followed the pointer")
        left, top, right, bottom = window["rect"]
        shadow = [w for w in vdbscreen.windows_of_class(self, SHADOW_CLASS) if w["visible"]][0]
        self.assertEqual(shadow["rect"], (left - 20, top - 20, right + 20, bottom + 20))

        # Tab shows the focus mark: on to the close button, then back to Install.
        before = vdbscreen.screenshot(self.display, ARTIFACTS / "main_window_unfocused.png")
        self.post(window, WM_KEYDOWN, VK_TAB, 1)
        self.post(window, WM_KEYDOWN, VK_TAB, 1)
        time.sleep(0.5)
        after = vdbscreen.screenshot(self.display, ARTIFACTS / "main_window_focused.png")
        install = (left + 276 - 118, top + 312, 236, 36)
        self.assertNotEqual(vdbscreen.region(before, *install), vdbscreen.region(after, *install), "focus mark")
        self.assertEqual(vdbscreen.region(before, right - 32, top + 10, 22, 22),
                         vdbscreen.region(after, right - 32, top + 10, 22, 22), "the close button lost its mark")

        vdbscreen.click(self.display, left + 276, top + 360)  # below the button's picture: nothing
        time.sleep(0.5)
        self.assertNotIn("install pressed", run.log())
        vdbscreen.click(self.display, left + 276, top + 330)  # Install, with the real pointer
        run.wait_for_log("installation started")
        run.wait_for_log("main window: progress ")
        time.sleep(0.3)
        window = self.main_window(run)
        left, top, right, bottom = window["rect"]
        self.assertEqual(bottom - top, 366)
        vdbscreen.screenshot(self.display, ARTIFACTS / "main_window_installing.png")

        # After 100 % the window says it is done and keeps answering through the wait for the
        # suite (the installation ended the suite's main program, so its mutex is missing).
        run.wait_for_log("main window: finished", timeout=120)
        time.sleep(1.5)
        self.assertNotIn("finish: starting", run.log(), "still waiting for the suite")
        self.assertEqual(self.tool("responds", window["hwnd"], 2000).returncode, 0, "the window answers")
        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "main_window_finished.png")
        self.assertEqual(vdbscreen.pixel(shot, left + 300, top + 272), vdbscreen.pixel(
            SOURCE_DIR / "resources" / "skin_progress_fill.png", 300, 2), "the bar is full")
        log = self.finish(run)
        self.assertIn("finish: the suite's mutex did not appear", log)
        self.assertIn("finish: starting", log)

    def test_texts_and_marks_stand_out_from_their_background(self):
        run, window = self.start_window(env=self.env(DISPLAY=self.display))
        time.sleep(1)
        left, top, right, _ = window["rect"]
        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "main_window_contrast.png")
        # (what, rectangle in window coordinates, the least ratio: 4.5 for text, 3 for marks)
        cases = (("database name", (176, 228, 200, 18), 4.5), ("database date", (226, 247, 100, 16), 4.5),
                 ("Install caption", (158 + 20, 312 + 6, 196, 24), 4.5),
                 ("close cross", (552 - 10 - 22, 10, 22, 22), 3))
        for name, (x, y, width, height), least in cases:
            with self.subTest(name):
                self.assertGreaterEqual(vdbscreen.ink_contrast(shot, left + x, top + y, width, height), least)
        self.post(window, WM_CLOSE)
        self.finish(run, 60)

    def test_options_panel_when_shown_lies_under_the_window_and_shares_its_shadow(self):
        run, window = self.start_window(env=self.env(DISPLAY=self.display))
        panel = re.search(r"options: panel (0x[0-9A-F]+)", run.log()).group(1)
        self.assertEqual(self.tool("show", panel).returncode, 0)
        time.sleep(1)  # the paint reaches the X server
        # A reader finds the panel's path field, named, its value the folder.
        children = self.accessible_children({"hwnd": panel})
        self.assertEqual([(role, name, value) for role, name, value, *_ in children],
                         [(ROLE_PUSHBUTTON, "Install Folder:", re.search(r'suite folder "(.*)"', run.log()).group(1))])
        left, top, right, bottom = self.main_window(run)["rect"]
        shadows = [w for w in vdbscreen.windows_of_class(self, SHADOW_CLASS) if w["visible"]]
        self.assertEqual(len(shadows), 1)
        self.assertEqual(shadows[0]["rect"], (left - 20, top - 20, right + 20, bottom + 98 + 20),
                         "around the window and the 552 x 98 panel under it")

        shot = vdbscreen.screenshot(self.display, ARTIFACTS / "main_window_options.png")
        resources = SOURCE_DIR / "resources"
        self.assertEqual(vdbscreen.pixel(shot, left + 1, bottom + 10),
                         vdbscreen.pixel(resources / "skin_options_background.png", 1, 10), "the panel's skin")
        # The path field's glyph: its right 30 pixels unscaled, the field 20 pixels from the right.
        self.assertEqual(vdbscreen.pixel(shot, left + 552 - 20 - 30 + 15, bottom + 38 + 11),
                         vdbscreen.pixel(resources / "skin_path_field.png", 370 + 15, 11), "the path field")
        self.post(window, WM_COMMAND, ID_CLOSE)
        self.finish(run, 60)

    def test_closing_takes_the_shadow_first(self):
        run, window = self.start_window(env=self.env(DISPLAY=self.display))
        time.sleep(1)
        self.post(window, WM_COMMAND, ID_CLOSE)
        # Under Wine a shown window's destruction waits for X for a while: a shadow left behind
        # the hidden window would stand there as a black rectangle all that time.
        while run.process.poll() is None:
            main = [w for w in vdbscreen.windows_of_class(self, MAIN_CLASS) if w["visible"]]
            shadows = [w for w in vdbscreen.windows_of_class(self, SHADOW_CLASS) if w["visible"]]
            self.assertFalse(shadows and not main, "a shadow without its window")
        self.assertEqual(run.wait(), 0)


@unittest.skipUnless(vdbscreen.HAVE_SCREEN_TOOLS, "needs Xvfb, xdotool and ImageMagick")
class MainWindowOpeningTest(MainWindowCase):
    def test_no_frame_shows_the_window_black_while_it_opens(self):
        # Every frame from the start to a while after the window is drawn, over a white screen:
        # a window shown before it is drawn stands there solid black. The fault showed in most
        # openings, not all, so there are several.
        display = vdbscreen.start_display(self, white_root=True)
        grabber = vdbscreen.FrameGrabber(display)
        self.addCleanup(grabber.close)
        for opening in range(4):
            run = self.start(vdbsilent.payload_variant(), env=self.env(DISPLAY=display))
            frames, drawn_at = [], None
            while drawn_at is None or time.monotonic() < drawn_at + 0.5:
                frames.append(vdbscreen.black_mask(grabber.grab(0, 0, 1024, 768)))
                if drawn_at is None and "main window: ready" in run.log():
                    drawn_at = time.monotonic()
                self.assertIsNone(run.process.poll(), run.log())
            window = self.main_window(run)
            left, top, right, bottom = window["rect"]
            area = (right - left) * (bottom - top)
            for number, mask in enumerate(frames):
                black = sum(mask[row * 1024 + left:row * 1024 + right].count(0) for row in range(top, bottom))
                self.assertLess(black, area // 10, f"opening {opening}, frame {number} of {len(frames)}")
            self.post(window, WM_CLOSE)
            self.finish(run, 60)


@unittest.skipUnless(vdbscreen.HAVE_SCREEN_TOOLS, "needs Xvfb, xdotool and ImageMagick")
class MainWindowDpiTest(MainWindowCase):
    """At 96, 144 and 192 dots per inch (the prefix's LogPixels) the window is drawn at its
    scale: its size, its controls' places and its texts grow with it, none cut off."""

    def set_dpi(self, dpi):
        vdbwine.end_session(self.prefix)
        for key in (r"HKCU\Control Panel\Desktop", r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
            vdbwine.run_wine(self.prefix, ["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                             timeout=60, capture_output=True, env=self.env())

    @staticmethod
    def ink_box(shot, rect):
        """The columns (left, right) of the white text pixels in the rows of a screen rectangle,
        widened by 6 pixels left and right, relative to the rectangle; None when there are none.
        The pale foot of the window (#F6F8FA) is darker than the threshold."""
        x, y, width, height = rect
        margin = 6
        rows = vdbscreen.gray_rows(shot, x - margin, y, width + 2 * margin, height)
        columns = [c - margin for row in rows for c, v in enumerate(row) if v >= 252]
        return (min(columns), max(columns) + 1) if columns else None

    def test_drawn_at_the_screen_scale(self):
        display = vdbscreen.start_display(self, "1600x1200x24")
        exe = vdbsilent.payload_variant()
        widths = {}
        for dpi in (96, 144, 192):
            with self.subTest(dpi=dpi):
                self.set_dpi(dpi)
                run, window = self.start_window(exe, env=self.env(DISPLAY=display))
                time.sleep(1)
                scale = lambda pixels: round(pixels * dpi / 96)  # noqa: E731
                left, top, right, bottom = window["rect"]
                self.assertEqual((right - left, bottom - top), (scale(552), scale(378)))
                children = {name: place for role, name, _, _, place in self.accessible_children(window)}
                install = children["Install"]
                self.assertEqual(install[2:], (scale(236), scale(36)))
                self.assertEqual(install[1] - top, scale(312))
                shot = vdbscreen.screenshot(display, ARTIFACTS / f"main_window_{dpi}dpi.png")
                for name in ("Install", "Bitdefender Virus Database"):
                    box = self.ink_box(shot, children[name])
                    self.assertIsNotNone(box, name)
                    # The text lies inside its control: nothing of it is cut off at an edge.
                    self.assertTrue(0 <= box[0] and box[1] <= children[name][2], (name, box, children[name]))
                    widths.setdefault(name, {})[dpi] = box[1] - box[0]

                # The options panel is scaled too, its path whole, the shadow around both.
                panel = re.search(r"options: panel (0x[0-9A-F]+)", run.log()).group(1)
                self.assertEqual(self.tool("show", panel).returncode, 0)
                time.sleep(1)
                shadows = [w for w in vdbscreen.windows_of_class(self, SHADOW_CLASS) if w["visible"]]
                self.assertEqual([w["rect"] for w in shadows],
                                 [(left - scale(20), top - scale(20), right + scale(20), bottom + scale(98) + scale(20))])
                shot = vdbscreen.screenshot(display, ARTIFACTS / f"main_window_options_{dpi}dpi.png")
                # The path field's middle row, from its left edge to its glyph: the path's dark ink
                # inside it, its field's border above and below it untouched by it.
                field_top = bottom + scale(38)
                rows = vdbscreen.gray_rows(shot, left + scale(20) + scale(4), field_top, scale(552 - 40 - 34 - 8),
                                           scale(22))
                inked = [y for y, row in enumerate(rows) if min(row) < 160]
                self.assertTrue(inked, "the path is drawn")
                self.assertTrue(min(inked) > scale(2) and max(inked) < scale(22) - scale(2), (dpi, inked))
                self.post(window, WM_COMMAND, ID_CLOSE)
                self.finish(run, 60)
        for name, by_dpi in widths.items():
            for dpi in (144, 192):
                self.assertAlmostEqual(by_dpi[dpi] / by_dpi[96], dpi / 96, delta=0.2, msg=(name, by_dpi))

if __name__ == "__main__":
    unittest.main()
