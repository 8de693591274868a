"""The outcome reports of silent runs through the real executable, against a real HTTP server
on loopback: the success report before the suite's main program starts, the error report from
"err_link", no request without a page to request, the URL settings found through the suite's
localisation library or its default folder, the damaged-files report of a refused launch, and
a server that never answers."""
import os
import random
import re
import shutil
import time
import unittest
from datetime import timedelta

from report_server import ReportServer
from vdbtest import OS_BITNESS, WORK_ROOT, WineTestCase, win

import vdbsuite  # noqa: E402 (found through the path vdbtest sets)
import vdbwine  # noqa: E402

BD_TIME = 1700000000
PARAMETERS = rf"mid=[0-9a-f]{{32}}&ver=1\.0\.0\.1&lan=en&os=\d+\.\d+-{OS_BITNESS}&ch=demo"
RESULT_REPORT_WAIT = 10.0
DAMAGED_REPORT_WAIT = 4.0
STEP_TIME = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{3}) ", re.M)

_payloads = {}


def log_time(line):
    h, m, s, ms = map(int, STEP_TIME.match(line).groups())
    return timedelta(hours=h, minutes=m, seconds=s, milliseconds=ms)


def report_waits(log):
    """(sent, given up) step times of each report whose request was left unanswered."""
    waits, sent = [], None
    for line in log.splitlines():
        if "result report " in line or "damaged-files report: http" in line:
            sent = log_time(line)
        elif "left to end with the process" in line and sent is not None:
            waits.append((sent, log_time(line)))
            sent = None
    return waits


class ReportTest(WineTestCase):
    def setUp(self):
        super().setUp()
        self.server = None

    def serve(self, answer=ReportServer.OK):
        self.server = ReportServer(answer).__enter__()
        self.addCleanup(self.server.stop)
        return self.server

    def provision(self, **options):
        options.setdefault("report_base", self.server.url("/safei18n/"))
        return vdbsuite.provision(self.prefix, **options)

    def payload(self, *settings):
        """A signed installer carrying a first-engine payload above 1 MiB, with the test signer
        pinned and FILE 502 changed by settings (made once per set of settings)."""
        key = tuple(settings)
        if key not in _payloads or not _payloads[key].exists():
            folder = self.work / "bd"
            (folder / "bd" / "Plugins").mkdir(parents=True, exist_ok=True)
            (folder / "bd" / "Plugins" / "emalware.000").write_bytes(random.Random(6).randbytes(1_300_000))
            args = ["--trust-test-signer", "--bd", folder, "--bd-time", BD_TIME]
            for setting in settings:
                args += ["--set", setting]
            unsigned = self.pack("payload-unsigned.exe", *args)
            out = WORK_ROOT / "variants" / f"report-payload-{os.getpid()}-{len(_payloads)}.exe"
            out.parent.mkdir(parents=True, exist_ok=True)
            vdbsuite.sign(unsigned, out)
            _payloads[key] = out
        return _payloads[key]

    def run_silently(self, suite, payload, *switches, timeout=120):
        """Runs payload as the suite's own "VdbUpd.exe /s /src:payload"; (exit code, step log)."""
        copy = suite.folder / "VdbUpd.exe"
        shutil.copyfile(payload, copy)
        return self.run_installer("/s", "/src:" + win(payload), *switches, exe=copy, timeout=timeout)

    def test_success_report_goes_out_before_the_main_program_starts(self):
        server = self.serve()
        suite = self.provision()
        main_started_at_request = []
        server.on_request = lambda target: main_started_at_request.append(bool(suite.events("main")))

        code, log = self.run_silently(suite, self.payload(), "/show")
        self.assertEqual(code, 0, log)
        targets = server.targets()
        self.assertEqual(len(targets), 1, targets)
        self.assertRegex(targets[0], rf"^/safei18n/off_vdb\.htm\?dt=bd&dv={BD_TIME}&prod=th&{PARAMETERS}$")
        self.assertEqual(main_started_at_request, [False])
        self.assertIn("finish: starting", log)
        deadline = time.monotonic() + 15
        while not suite.events("main") and time.monotonic() < deadline:
            time.sleep(0.2)  # the launch does not wait for the program
        self.assertTrue(suite.events("main"), f"the main program was not started afterwards:\n{log}")
        self.assertLess(log.index("report request"), log.index("finish: starting"), log)

    def test_error_report_carries_the_code_to_the_error_page(self):
        server = self.serve()
        # Installed databases newer than the payload's: the pre-checks end the run with 115.
        suite = self.provision(installed_bd_time=BD_TIME + 1000)
        error_page = server.url("/inst/err.htm?")
        code, log = self.run_silently(suite, self.payload("default.err_link=" + error_page))
        self.assertEqual(code, 115, log)
        self.assertEqual(len(server.targets()), 1, server.targets())
        self.assertRegex(server.targets()[0], rf"^/inst/err\.htm\?id=115&{PARAMETERS}$")

    def test_no_request_without_a_page_to_request(self):
        server = self.serve()
        cases = [
            ("empty err_link, failed run", dict(installed_bd_time=BD_TIME + 1000), 115),
            ("no URL settings, successful run", dict(without=["urlsettings"]), 0),
        ]
        for name, options, expected in cases:
            with self.subTest(name):
                suite = self.provision(**options)
                code, log = self.run_silently(suite, self.payload())
                self.assertEqual(code, expected, log)
                self.assertIn("no page to request", log)
                self.assertEqual(server.targets(), [])
                self.reset_prefix()

    def test_settings_come_from_the_language_folder_or_the_default_one(self):
        server = self.serve()
        unsigned_i18n = (vdbsuite.suite_build_dir() / "unsigned" / "i18n.dll").read_bytes()
        cases = [
            # name, provisioning, i18n.dll put in its place, folder of the report, its language, i18n.dll asked
            ("through i18n.dll", dict(language="ru"), None, "/safei18n/", r"lan=ru", True),
            ("without i18n.dll", dict(without=["i18n"]), None, "/default/", r"lan=en", False),
            ("i18n.dll refused by the trust check", dict(), unsigned_i18n, "/default/", r"lan=en", False),
        ]
        for name, options, i18n_library, folder, language, asked in cases:
            with self.subTest(name):
                before = len(server.targets())
                suite = self.provision(default_report_base=server.url("/default/"), **options)
                if i18n_library:
                    (suite.folder / "i18n.dll").write_bytes(i18n_library)
                code, log = self.run_silently(suite, self.payload())
                self.assertEqual(code, 0, log)
                targets = server.targets()[before:]
                self.assertEqual(len(targets), 1, log)
                self.assertTrue(targets[0].startswith(folder + "off_vdb.htm?dt=bd&"), targets)
                self.assertIn(language, targets[0])
                self.assertEqual(bool(suite.events("i18n", "folder")), asked)
                self.reset_prefix()

    def test_a_refused_main_program_is_reported_as_damaged_without_a_box(self):
        server = self.serve()
        unsigned_main = vdbsuite.suite_build_dir() / "unsigned" / "VaRazaVadi.exe"
        success = rf"^/safei18n/off_vdb\.htm\?dt=bd&dv={BD_TIME}&prod=th&{PARAMETERS}$"
        damaged = rf"nosign\.htm\?f=VaRazaVadi\.exe&re=n&{PARAMETERS}$"
        builtin_base = "default.report_base=" + server.url("/builtin/")
        cases = [
            # name, provisioning, UserExperience, FILE 502 settings, the requests in order
            ("experience programme unset", dict(), None, (), [success, "^/safei18n/" + damaged]),
            ("UserExperience 1", dict(), 1, (), [success, "^/safei18n/" + damaged]),
            ("UserExperience 0", dict(), 0, (), [success]),
            ("no URL settings: the built-in base", dict(without=["urlsettings"]), None, (builtin_base,),
             ["^/builtin/" + damaged]),
        ]
        for name, options, experience, settings, expected in cases:
            with self.subTest(name):
                payload = self.payload(*settings)
                vdbwine.end_session(self.prefix)  # packing ran Wine here; the registry is written below
                before = len(server.targets())
                suite = self.provision(**options)
                shutil.copyfile(unsigned_main, suite.folder / "VaRazaVadi.exe")
                if experience is not None:
                    vdbsuite.set_machine_keys(self.prefix, r"SOFTWARE\TarvoHalvex\Experience",
                                              {"UserExperience": experience})
                code, log = self.run_silently(suite, payload, "/show")
                self.assertEqual(code, 0, log)
                self.assertIn("silent run, taken as No", log)
                self.assertEqual(suite.events("main"), [])
                targets = server.targets()[before:]
                self.assertEqual(len(targets), len(expected), targets)
                for target, pattern in zip(targets, expected):
                    self.assertRegex(target, pattern)
                self.reset_prefix()

    def test_a_server_that_never_answers_costs_at_most_the_waits(self):
        server = self.serve(ReportServer.NEVER)
        unsigned_main = vdbsuite.suite_build_dir() / "unsigned" / "VaRazaVadi.exe"
        error_page = "default.err_link=" + server.url("/err?")
        cases = [
            # name, provisioning, FILE 502 settings, switches, refused main program, exit code, waits
            ("success", dict(), (), (), False, 0, [RESULT_REPORT_WAIT]),
            ("error", dict(installed_bd_time=BD_TIME + 1000), (error_page,), (), False, 115, [RESULT_REPORT_WAIT]),
            ("success and damaged files", dict(), (), ("/show",), True, 0, [RESULT_REPORT_WAIT, DAMAGED_REPORT_WAIT]),
        ]
        for name, options, settings, switches, refused_main, expected, waits in cases:
            with self.subTest(name):
                before = len(server.targets())
                suite = self.provision(**options)
                if refused_main:
                    shutil.copyfile(unsigned_main, suite.folder / "VaRazaVadi.exe")
                code, log = self.run_silently(suite, self.payload(*settings), *switches, timeout=90)
                self.assertEqual(code, expected, log)
                self.assertEqual(len(server.wait_for(before + len(waits))), before + len(waits))
                given_up = report_waits(log)
                self.assertEqual(len(given_up), len(waits), log)
                for (sent, left), wait in zip(given_up, waits):
                    self.assertGreaterEqual((left - sent).total_seconds(), wait - 0.1, log)
                    self.assertLess((left - sent).total_seconds(), wait + 1.0, log)
                last = log_time(log.strip().splitlines()[-1])
                self.assertLess((last - given_up[-1][1]).total_seconds(), 5.0, log)
                self.reset_prefix()

    def reset_prefix(self):
        """A fresh prefix for the next case of a test."""
        vdbwine.end_session(self.prefix)
        shutil.rmtree(self.prefix, ignore_errors=True)
        self.prefix = vdbwine.ensure_prefix(self.prefix)


if __name__ == "__main__":
    unittest.main()
