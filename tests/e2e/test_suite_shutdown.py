"""A silent run on a running demo suite: the tray link's exit and stop requests, the action
script's preamble and process section, the suite's services around the file placement, and
the stand-ins that misbehave. What the installer did is read from the stand-ins' journal, the
step log, the process list and the prefix's registry."""
import re
import shutil
import subprocess
import sys
import time
import unittest

from vdbtest import SOURCE_DIR, WineTestCase, win

import vdbsilent  # noqa: E402 (found through the path vdbtest sets)
import vdbsuite  # noqa: E402
import vdbsuite_services  # noqa: E402

class SilentRunCase(WineTestCase):
    """A suite provisioned in the test's prefix and a signed payload run as its VdbUpd.exe."""

    def make_suite(self, *misbehaviours, script=None):
        self.suite = vdbsuite.provision(self.prefix, installed_bd_time=vdbsilent.BD_TIME - 1000)
        if misbehaviours:
            vdbsuite_services.misbehave(self.suite, *misbehaviours)
        # A small set of databases: the run is about the suite around the placement, not the
        # files placed, but a release that carries nothing is already installed and shuts nothing down.
        args = ["--trust-test-signer", *vdbsilent.bd_payload(vdbsilent.content_folder())]
        if script:
            (self.work / "script.ini").write_text(script, encoding="utf-8")
            args += ["--script", self.work / "script.ini"]
        unsigned = self.pack("payload.unsigned.exe", *args)
        self.payload = self.work / "payload.exe"
        vdbsuite.sign(unsigned, self.payload)
        shutil.copyfile(self.payload, self.suite.folder / "VdbUpd.exe")

    def run_suite(self):
        self.running = vdbsuite_services.run(self.suite)
        self.addCleanup(self.running.stop)

    def silent_run(self, timeout=150):
        started = time.monotonic()
        code, log = self.run_installer("/s", "/src:" + win(self.payload), exe=self.suite.folder / "VdbUpd.exe",
                                       timeout=timeout)
        return code, log, time.monotonic() - started

    def journal(self, component, event):
        return self.suite.events(component, event)

    def system_reg(self) -> str:
        self.running.stop()  # the session saves its registry when it ends
        return (self.prefix / "system.reg").read_text(encoding="utf-8", errors="replace")

    def assertLogOrder(self, log, *texts):
        at = -1
        for text in texts:
            found = log.find(text, at + 1)
            self.assertGreater(found, at, f"{text!r} not after the previous step in:\n{log}")
            at = found


def service_start_type(system_reg: str, service: str):
    match = re.search(r"\[System\\\\CurrentControlSet\\\\Services\\\\" + service + r"\][^\[]*?\"Start\"=dword:([0-9a-f]+)",
                      system_reg, re.S | re.I)
    return int(match.group(1), 16) if match else None


class FullSilentRun(SilentRunCase):
    def test_suite_is_shut_down_and_active_defense_comes_back(self):
        self.make_suite()
        self.run_suite()
        code, log, _ = self.silent_run()
        self.assertEqual(code, 0, log)
        pid = re.search(r"RegisterClient\(\"[^\"]*\", (\d+),", log).group(1)

        # The exit request, exactly as the tray service expects it.
        register = self.journal("activedefense", "RegisterClient")[0].fields
        self.assertEqual(register["pid"], pid)
        self.assertEqual(register["type"], "1")
        self.assertNotIn(register["handle"], ("0", "-1"))
        self.assertRegex(register["pipe"], r"^\\\\\.\\pipe\\\{%08X-82EF-4BCF-[0-9A-F]{4}-[0-9A-F]{12}\}_$" % int(pid))
        self.assertEqual(self.journal("activedefense", "SetAuthKey")[0].fields["key"], "accepted")
        exit_message = self.journal("activedefense", "SendMsg2Users")[0].fields
        self.assertEqual(exit_message["class_bytes"], "QTarvoSafeMonClass\0".encode("utf-16-le").hex())
        self.assertEqual((exit_message["session"], exit_message["window"], exit_message["message"],
                          exit_message["wparam"], exit_message["lparam"]), ("-1", "", "74", "0", "0"))
        self.assertEqual((exit_message["copy_id"], exit_message["copy_size"], exit_message["blob"]),
                         ("0x45584954", "0", "0"))
        self.assertEqual(self.journal("kvsafetray", "copydata")[0].fields["id"], str(0x45584954))
        self.assertTrue(self.journal("main", "close"))  # the preamble's WM_CLOSE

        # The shipped process section ends every helper; the pause follows moduleupdate.exe.
        for key, image in (("cmd3", "TarvoHxLiveUpd.exe"), ("cmd4", "moduleupdate.exe"), ("cmd5", "KvWatchdog.exe")):
            self.assertIn(f"script process {key}: ", log)
            self.assertRegex(log, rf"script process {key}: \S+ {re.escape(image)}, 1 of 1 terminated")

        # Services: KvService stopped and deleted, then the stop request, the reinstall and the start.
        self.assertLogOrder(log, "action script: done", "service KvService: stop control sent",
                            "service KvService: delete done", "tray call stopService(): answered",
                            "active-defense installer started", "service DiDaviruRoruvor: start type 2 set",
                            'service DiDaviruRoruvor: start with "install" done', "installation ended with 0")
        self.assertEqual(self.journal("activedefense", "stopService")[0].fields["ignored"], "0")
        self.assertNotIn("terminate DiDaviruRoruvor.exe", log)  # it stopped when asked
        self.assertTrue(self.journal("activedefense", "install"))
        starts = self.journal("activedefense", "service-start")
        self.assertEqual(len(starts), 2)  # the suite's own start, then the installer's
        self.assertEqual(starts[1].fields["args"], "install")
        self.assertIn("active defense is back", log)

        reg = self.system_reg()
        self.assertEqual(service_start_type(reg, "DiDaviruRoruvor"), 2)
        self.assertIsNone(service_start_type(reg, "KvService"))


class ServiceSection(SilentRunCase):
    SCRIPT = "[process]\n[service]\nKvService=KvService.exe\nDiDaviruRoruvor=DiDaviruRoruvor.exe\n"

    def test_services_of_the_script_are_stopped_and_deleted(self):
        self.make_suite(script=self.SCRIPT)
        self.run_suite()
        code, log, _ = self.silent_run()
        self.assertEqual(code, 0, log)
        # Key order: "DiDaviruRoruvor" sorts before "KvService". The active-defense service is
        # stopped through the tray, not through the control manager; a process still running
        # is ended before its service is deleted.
        self.assertLogOrder(log, "script service DiDaviruRoruvor (DiDaviruRoruvor.exe)", "tray call stopService",
                            "service DiDaviruRoruvor: delete done", "script service KvService (KvService.exe)",
                            "terminate KvService.exe", "service KvService: delete done",
                            "action script: done", "active-defense installer started")
        between = log[log.index("script service DiDaviruRoruvor"):log.index("script service KvService")]
        self.assertNotIn("stop control sent", between)
        self.assertNotIn("terminate DiDaviruRoruvor.exe", between)  # it ended when asked
        # Reinstalled afterwards: registered anew and started with "install".
        self.assertEqual(self.journal("activedefense", "install")[0].fields["registered"], "1")
        self.assertEqual(self.journal("activedefense", "service-start")[-1].fields["args"], "install")
        self.assertEqual(service_start_type(self.system_reg(), "DiDaviruRoruvor"), 2)


class MisbehavingSuite(SilentRunCase):
    """Each misbehaviour costs bounded time and the run still ends with 0: the suite's
    services are best effort."""

    def run_misbehaving(self, misbehaviour, bound):
        self.make_suite(misbehaviour)
        self.run_suite()
        code, log, elapsed = self.silent_run()
        self.assertEqual(code, 0, log)
        self.assertLess(elapsed, bound, log)
        return log

    def test_tray_service_that_never_answers(self):
        log = self.run_misbehaving("tray-silent", 90)
        self.assertIn("tray call RegisterClient", log)
        self.assertIn("(no answer in time)", log)
        self.assertTrue(self.journal("activedefense", "silent-connection"))
        # Not stopped through the tray: ended by force, then reinstalled and started.
        self.assertLogOrder(log, "tray stop request", "terminate DiDaviruRoruvor.exe",
                            'service DiDaviruRoruvor: start with "install" done')

    def test_active_defense_that_ignores_the_stop_request(self):
        log = self.run_misbehaving("ignore-stop", 90)
        self.assertEqual(self.journal("activedefense", "stopService")[0].fields["ignored"], "1")
        stop = log.index("tray call stopService(): answered")
        terminate = log.index("terminate DiDaviruRoruvor.exe")
        seconds = [int(t[:2]) * 3600 + int(t[3:5]) * 60 + float(t[6:12]) for t in
                   (log[log.rfind("\n", 0, stop) + 1:], log[log.rfind("\n", 0, terminate) + 1:])]
        self.assertGreaterEqual(seconds[1] - seconds[0], 5.5)  # six one-second looks first
        self.assertIn('service DiDaviruRoruvor: start with "install" done', log)

    def test_active_defense_installer_that_hangs(self):
        log = self.run_misbehaving("hang-installer", 90)
        self.assertIn("active-defense installer did not end in time; service left alone", log)
        self.assertNotIn("service DiDaviruRoruvor: start type", log)
        self.assertNotIn('start with "install"', log)

    def test_service_stuck_in_stop_pending(self):
        log = self.run_misbehaving("stuck-stop-pending", 90)
        self.assertTrue(self.journal("kvservice", "stop-pending-forever"))
        self.assertIn("service KvService: still stop-pending, deleted anyway", log)
        self.assertIn('service DiDaviruRoruvor: start with "install" done', log)


if __name__ == "__main__":
    unittest.main()
