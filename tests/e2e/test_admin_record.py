"""What a silent run leaves for deployment tools, through the real executable: the result
record after a success and a failure, the restart signal of a deferred replacement (3010 only
with /rebootcode, back to 0 after the restart), /noreport and its FILE 502 setting against a
loopback server that must receive nothing, and /? in both modes."""
import re
import shutil
import subprocess
import unittest

import vdbsilent
from report_server import ReportServer
from vdbsilent import SilentTestCase, vdbsuite, vdbwine, win
from vdbtest import BIN_DIR, SOURCE_DIR

RECORD_KEY = r"SOFTWARE\Tarvo Halvex\OfflineUpdate"
INSTALLED_BD_TIME = 1400000000
LAST_RUN = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")


class ResultRecordTest(SilentTestCase):
    suite_options = {"installed_bd_time": INSTALLED_BD_TIME}

    def record(self) -> dict:
        return self.machine_values(RECORD_KEY)

    def assertRecord(self, record, log, **expected):
        self.assertIsNotNone(record, log)
        self.assertRegex(record["LastRun"], LAST_RUN)
        self.assertEqual(record["PackageVersion"], str(vdbsilent.BD_TIME), "the release's identity")
        self.assertEqual(record["PackageBdTime"], vdbsilent.BD_TIME)
        self.assertEqual(record["PackageAviraTime"], 0)
        self.assertEqual(record["InstalledAviraTime"], 0)
        for name, value in expected.items():
            self.assertEqual(record[name], value, f"{name}: {record}\n{log}")

    def test_record_after_a_success_and_after_a_failure(self):
        payload = vdbsilent.payload_variant()
        code, log = self.run_silent(payload)
        self.assertEqual(code, 0, log)
        self.assertRecord(self.record(), log, LastResult=0, LastOutcome="installed", InstalledBdTime=vdbsilent.BD_TIME,
                          RebootPending=0)

        # The suite's installer running: the pre-check ends the run, the record says so.
        with self.hold_mutex(r"Local\QTarvoSafeI18N"):
            code, log = self.run_silent(payload)
        self.assertEqual(code, 120, log)
        self.assertRecord(self.record(), log, LastResult=120, LastOutcome="failed", InstalledBdTime=vdbsilent.BD_TIME,
                          RebootPending=0)

    def test_a_deferred_replacement_signals_a_restart(self):
        payload = vdbsilent.payload_variant()
        held = self.engine / "bd" / "Plugins" / "emalware.001"  # the provisioned database, held open
        target = r"deepscan\SDEng\bd\Plugins\emalware.001"
        vdbwine.start_server(self.prefix)
        holder = subprocess.Popen(["wine", str(BIN_DIR / "wintool.exe"), "hold-file", win(held), "180000"],
                                  env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "held")
            cases = (("without the switch", (), 0), ("with /rebootcode", ("/rebootcode",), 3010))
            for name, switches, expected in cases:
                with self.subTest(name):
                    code, log = self.run_silent(payload, *switches)
                    # Wine hands Linux only the low byte of an exit code; the log has all of it.
                    self.assertEqual(code, expected & 0xFF, log)
                    self.assertTrue(log.rstrip().endswith(f"exit {expected}"), log)
                    self.assertIn(f"restart needed: {self.suite.windows_path}\\{target} is replaced at the next "
                                  "restart", log)
                    vdbwine.start_server(self.prefix)
        finally:
            holder.kill()
            holder.wait()
            holder.stdout.close()
        self.assertRecord(self.record(), log, LastResult=3010, RebootPending=1)

        # The restart carries the replacement out; the next run finds nothing pending.
        vdbwine.run_wine(self.prefix, ["wineboot", "-r"], timeout=120)
        vdbwine.end_session(self.prefix)
        code, log = self.run_silent(payload, "/rebootcode")
        self.assertEqual(code, 0, log)
        self.assertNotIn("restart needed", log)
        self.assertRecord(self.record(), log, LastResult=0, RebootPending=0, InstalledBdTime=vdbsilent.BD_TIME)


class NoReportTest(SilentTestCase):
    def test_no_report_request_of_any_kind(self):
        server = ReportServer().__enter__()
        self.addCleanup(server.stop)
        unsigned_main = vdbsuite.suite_build_dir() / "unsigned" / "VaRazaVadi.exe"
        err_link = "default.err_link=" + server.url("/err?")
        def release(key, *settings):
            settings_args = [a for s in settings for a in ("--set", s)]
            return vdbsilent.variant(key, *vdbsilent.bd_payload(vdbsilent.content_folder()), *settings_args)

        reporting = release("err-link", err_link)
        quiet = release("no-report", err_link, "default.no_report=1")
        cases = (
            # name, the suite's copy, the release, switches, installed time, refused main program, exit code
            ("/noreport: success and damaged files", reporting, reporting, ("/noreport", "/show"), None, True, 0),
            ("no_report=1: an error", quiet, quiet, (), vdbsilent.BD_TIME + 1000, False, 115),
            ("the release's no_report=1, the copy's 0: a success", reporting, quiet, (), vdbsilent.BD_TIME - 1000,
             False, 0),
        )
        for name, copy, payload, switches, installed, refused_main, expected in cases:
            with self.subTest(name):
                self.suite = vdbsuite.provision(self.prefix, installed_bd_time=installed,
                                                report_base=server.url("/safei18n/"))
                if refused_main:
                    shutil.copyfile(unsigned_main, self.suite.folder / "VaRazaVadi.exe")
                code, log = self.run_silent(payload, *switches, exe=self.suite_copy(copy))
                self.assertEqual(code, expected, log)
                self.assertIn("not sent, reports are switched off", log)
                if refused_main:
                    self.assertIn("damaged-files report: not sent, reports are switched off", log)
                self.assertEqual(server.targets(), [])


def exit_codes() -> list:
    """Every code of config/result_codes.h that a run can end with (not the report-only ones)."""
    text = (SOURCE_DIR / "config" / "result_codes.h").read_text()
    return sorted({int(m.group(1)) for m in re.finditer(r"= (\d+),(?!\s*//\s*report only)", text)})


class HelpTest(SilentTestCase):
    suite_options = {"language": "ru"}  # no help texts yet: the English ones are shown

    def test_help_lists_the_switches_interactively_and_does_nothing_silently(self):
        for switch in ("/?", "/help"):
            with self.subTest(switch):
                run = self.start(None, switch)
                self.press_box(run, "/rebootcode", 1)
                self.assertEqual(run.wait(60), 0, run.log())
                shown = run.message_box("/rebootcode")
                box = next(line for line in run.log().splitlines() if f"message box {shown}:" in line)
                for code in exit_codes():
                    self.assertRegex(box, rf"(?<!\d){code}(?!\d)", "every exit code is listed")
                self.assertNotIn("guards taken", run.log())
        code, log = self.run_installer("/s", "/?")
        self.assertEqual(code, 0, log)
        self.assertIn("help: ignored in a silent run", log)
        self.assertNotIn("guards taken", log)
        self.assertNotIn("message box", log)
        self.assertIsNone(self.machine_values(RECORD_KEY))
        self.assertEqual(self.work_folders(), [])


if __name__ == "__main__":
    unittest.main()
