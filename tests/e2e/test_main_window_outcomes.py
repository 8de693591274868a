"""What the main window says at the end of an installation, through the real executable: a
success names the databases now installed and its finished state closes on Esc (the suite
still started), a restart needed is said, each failure is said in the window and in an error
box and reported with its own code, which the result record keeps too, and the window answers
throughout while a slow self-protection tool runs."""
import re
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import vdbsilent
import vdbsuite_services
import vdbwine
from test_main_window import ID_INSTALL, IDOK, ROLE_PROGRESS, ROLE_PUSHBUTTON, ROLE_STATIC, WM_COMMAND, WM_KEYDOWN, \
    VK_ESCAPE, MainWindowCase
from test_silent_codes import make_7z
from vdbsilent import faults_variant, win
from vdbtest import BIN_DIR

RECORD_KEY = r"SOFTWARE\Tarvo Halvex\OfflineUpdate"
EVENT_SYSTEM_ALERT, EVENT_FOCUS = 0x0002, 0x8005
DONE = "Program update completed."
RESTART = "Your computer must be restarted to complete the installation."
NOT_PLACED = "The virus databases could not be installed. The databases installed before are kept unchanged."
DAMAGED = "A problem with the installation file has been detected. Please re-download and install Tarvo Halvex."


class OutcomeCase(MainWindowCase):
    suite_options = {"installed_bd_time": 1400000000}

    def listen(self, window, ms=90000):
        """The window's accessibility events, collected until the returned function is called."""
        events = subprocess.Popen(["wine", str(BIN_DIR / "wintool.exe"), "events", window["hwnd"], str(ms)],
                                  env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.addCleanup(events.stdout.close)
        self.addCleanup(lambda: events.poll() is None and events.kill())
        self.assertEqual(events.stdout.readline().strip(), "listening")

        def received():
            events.kill()
            return [(int(e.split()[1], 16), int(e.split()[2])) for e in events.communicate(timeout=30)[0].splitlines()]
        return received

    def record(self) -> dict:
        return self.machine_values(RECORD_KEY) or {}

    def child_id(self, children, role, name):
        ids = [i + 1 for i, (r, n, *_) in enumerate(children) if r == role and n == name]
        self.assertEqual(len(ids), 1, children)
        return ids[0]


class SuccessAndRestartTest(OutcomeCase):
    def test_success_names_the_databases_and_its_finished_state_closes_on_esc(self):
        run, window = self.start_window()
        received = self.listen(window)
        self.accessible_children(window)  # a reader is there: the window tells it what changes
        self.post(window, WM_COMMAND, ID_INSTALL)
        run.wait_for_log("main window: finished, ID_UPDATE_PROMPT_DONE", timeout=120)
        children = self.accessible_children(window)
        names = [(role, name) for role, name, *_ in children]
        self.assertIn((ROLE_STATIC, "Bitdefender Virus Database"), names, "which databases are now installed")
        self.assertRegex(children[1][1], r"^2016-03-0\d$")
        self.assertIn((ROLE_STATIC, DONE), names)
        self.assertIn((ROLE_PUSHBUTTON, "Close"), names, "the finished state can be left")
        self.assertNotIn(ROLE_PROGRESS, [role for role, *_ in children], "the progress is not read again")
        done = self.child_id(children, ROLE_STATIC, DONE)

        pressed = time.monotonic()
        self.post(window, WM_KEYDOWN, VK_ESCAPE, 1)
        log = self.finish(run, 60)
        self.assertLess(time.monotonic() - pressed, 8, "Esc skips the wait for the suite")
        self.assertIn("main window: finished state closed", log)
        self.assertIn("finish: the wait for the suite is skipped", log)
        self.assertIn("finish: starting", log, "the suite is started all the same")
        self.assertIn("main window: closing, report code 0", log)
        events = received()
        self.assertIn((EVENT_SYSTEM_ALERT, done), events, "a reader is told the end")
        self.assertIn((EVENT_FOCUS, done), events)
        self.assertEqual(self.record().get("LastResult"), 0)

    def test_a_needed_restart_is_said_and_recorded(self):
        held = self.engine / "bd" / "Plugins" / "emalware.001"  # the provisioned database, held open
        vdbwine.start_server(self.prefix)
        holder = subprocess.Popen(["wine", str(BIN_DIR / "wintool.exe"), "hold-file", win(held), "300000"],
                                  env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(lambda: (holder.kill(), holder.wait()))
        self.assertEqual(holder.stdout.readline().strip(), "held")
        run, window = self.start_window()
        self.post(window, WM_COMMAND, ID_INSTALL)
        run.wait_for_log("main window: finished, NEED_REBOOT", timeout=120)
        children = self.accessible_children(window)
        self.assertIn((ROLE_STATIC, RESTART), [(role, name) for role, name, *_ in children])
        log = self.finish(run, 60)
        self.assertIn("main window: closing, report code 0", log)
        record = self.record()
        self.assertEqual((record.get("LastResult"), record.get("RebootPending")), (0, 1), log)


class FailureTest(OutcomeCase):
    def damaged_variant(self) -> Path:
        scratch = Path(tempfile.mkdtemp(dir=self.work))
        content = vdbsilent.write_tree(scratch / "content", vdbsilent.engine_files(seed=7))
        data = bytearray(make_7z(content, scratch / "c.7z", "-mx=0"))
        data[len(data) // 3] ^= 0xFF  # inside the stored signature data
        archive = scratch / "damaged.7z"
        archive.write_bytes(bytes(data))
        # scripts/pack refuses to carry it: it is put into a packed release afterwards.
        return vdbsilent.edited_variant("window-damaged", vdbsilent.variant("to-edit", signer=None), 511, archive)

    def test_each_failure_is_said_and_reported_with_its_code(self):
        cases = (("placement failed", 124, NOT_PLACED, faults_variant(), "fail:rename:5,fail:deferral"),
                 ("package damaged", 117, DAMAGED, self.damaged_variant(), None))
        for name, code, text, exe, fault in cases:
            with self.subTest(name):
                run = self.start(exe, env=self.env(VDB_FAULT=fault) if fault else None)
                # A damaged package may already have failed while the window was made: then
                # the window says it at once, in its box.
                deadline = time.monotonic() + 60
                while "main window: ready" not in run.log() and "message box" not in run.log():
                    self.assertLess(time.monotonic(), deadline, run.log())
                    time.sleep(0.2)
                if "main window: ready" in run.log():
                    window = self.main_window(run)
                    self.accessible_children(window)
                    self.post(window, WM_COMMAND, ID_INSTALL)
                    run.wait_for_log(f'main window: says "{text}"', timeout=120)
                    names = [(role, name) for role, name, *_ in self.accessible_children(window)]
                    self.assertIn((ROLE_STATIC, text), names, "the window says it, not only the box")
                self.press_box(run, text.split(". ")[0], IDOK, timeout=120)
                log = self.finish(run, 60)
                self.assertIn(f"main window: closing, report code {code}", log)
                self.assertIn(f"result report {code}", log)
                self.assertNotIn("finish: starting", log)
                self.assertEqual(self.record().get("LastResult"), code, log)


class SlowSelfProtectionTest(OutcomeCase):
    def test_the_window_answers_while_the_tool_runs(self):
        vdbsuite_services.misbehave(self.suite, "sptool-slow")
        run, window = self.start_window()
        prober = subprocess.Popen(["wine", str(BIN_DIR / "wintool.exe"), "keeps-responding", window["hwnd"], "60000",
                                   "200"], env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.addCleanup(prober.stdout.close)
        self.addCleanup(lambda: prober.poll() is None and prober.kill())
        time.sleep(1)
        self.post(window, WM_COMMAND, ID_INSTALL)
        log = self.finish(run, 180)
        if "SpTool.exe" not in log:
            self.skipTest("the system version here needs no self-protection lift")
        self.assertIn("installation started", log)
        answered = prober.communicate(timeout=90)[0]
        self.assertRegex(answered, r"asked [1-9]\d+ ")
        # Until the window is destroyed: under Wine without a window manager, taking a managed
        # window off the screen waits seconds for a confirmation no one sends.
        closing = re.search(r"^(\S+) \[\d+\] main window: closing", log, re.M).group(1)
        late = [at for at in re.findall(r"^late at (\S+)", answered, re.M) if at < closing]
        self.assertEqual(late, [], answered + log)
        self.assertNotIn("main window: closing, report code 114", log)


if __name__ == "__main__":
    unittest.main()
