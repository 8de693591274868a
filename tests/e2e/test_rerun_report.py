"""`make test`'s report of the tests that passed only on their rerun, read from a real ctest run
of a small project with a test that fails once, one that always fails and one that passes."""
import subprocess
import tempfile
import unittest
from pathlib import Path

REPORT = Path(__file__).resolve().parents[2] / "scripts" / "rerun-report"
PROJECT = """cmake_minimum_required(VERSION 3.16)
project(reruns NONE)
enable_testing()
add_test(NAME fails_once COMMAND sh -c "test -f marker || {{ touch marker; echo 'Test Passed.'; exit 1; }}")
add_test(NAME always_fails COMMAND false)
add_test(NAME passes COMMAND true)
"""


class RerunReport(unittest.TestCase):
    def report(self, *ctest_args):
        with tempfile.TemporaryDirectory() as work:
            work = Path(work)
            (work / "CMakeLists.txt").write_text(PROJECT.format())
            subprocess.run(["cmake", "-S", str(work), "-B", str(work / "b")], check=True, capture_output=True)
            subprocess.run(["ctest", "--test-dir", str(work / "b"), *ctest_args], capture_output=True)
            log = work / "b" / "Testing" / "Temporary" / "LastTest.log"
            return subprocess.run([str(REPORT), str(log)], capture_output=True, text=True, check=True).stdout

    def test_names_only_the_test_that_passed_on_its_rerun(self):
        # The first attempt prints ctest's own verdict text: the report must not take it for ctest's.
        self.assertEqual(self.report("--repeat", "until-pass:2"),
                         "Passed only on their rerun (1), flaky: fails_once\n")

    def test_a_run_without_reruns_says_so(self):
        self.assertEqual(self.report("-R", "passes|always_fails"), "No test needed its rerun.\n")


if __name__ == "__main__":
    unittest.main()
