"""The end-to-end tests' fixture: a private Wine prefix per test, the built installer and
packed variants of it, and ways to watch a run (its step log, its dialogs, its exit code)."""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("VDB_SOURCE_DIR", Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(SOURCE_DIR / "scripts"))
import vdbwine  # noqa: E402

BUILD_DIR = vdbwine.build_dir()
BIN_DIR = BUILD_DIR / "bin"
INSTALLER = BIN_DIR / "OfflineVdbInstaller.exe"
# Screenshots kept for a look after the run; one folder for each Windows the tests run on.
ARTIFACTS = BUILD_DIR / "test-artifacts" / vdbwine.template_arch()
# How the installer describes the Windows it runs on: a 32-bit program on 64-bit Windows is x64.
OS_BITNESS = "x64" if vdbwine.template_arch() == "win64" else "x86"
WORK_ROOT = Path(os.environ.get("VDB_TEST_WORK", BUILD_DIR / "test-work"))

win = vdbwine.to_windows_path


class Run:
    """A started installer (or other program) in the test's prefix."""

    def __init__(self, process: subprocess.Popen, log: Path):
        self.process = process
        self.log_path = log

    def wait(self, timeout=60) -> int:
        return self.process.wait(timeout=timeout)

    def log(self) -> str:
        return self.log_path.read_text(encoding="utf-8", errors="replace") if self.log_path.exists() else ""

    def wait_for_log(self, text, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.log():
                return
            if self.process.poll() is not None and text not in self.log():
                raise AssertionError(f"run ended ({self.process.returncode}) before logging {text!r}:\n{self.log()}")
            time.sleep(0.05)
        raise AssertionError(f"{text!r} not logged within {timeout} s:\n{self.log()}")

    def message_box(self, text, timeout=30) -> str:
        """The window (as "0x...") of the latest skinned message box whose text contains text.
        The box draws its texts itself, so it is found through the step log, which names it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            boxes = [line.split("message box ", 1)[1] for line in self.log().splitlines() if "message box 0x" in line]
            found = [box.split(":", 1)[0] for box in boxes if text in box.split(":", 1)[1]]
            if found:
                return found[-1]
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        raise AssertionError(f"no message box showing {text!r}:\n{self.log()}")


class WineTestCase(unittest.TestCase):
    """Each test gets its own prefix copied from the template; its Wine session is ended and
    the prefix deleted afterwards, so no test sees what another left behind."""

    def setUp(self):
        WORK_ROOT.mkdir(parents=True, exist_ok=True)
        self.work = Path(tempfile.mkdtemp(prefix=f"{self.id().split('.')[-1]}.", dir=WORK_ROOT))
        self.prefix = vdbwine.ensure_prefix(self.work / "prefix")
        self.runs = []
        self.addCleanup(self._cleanup)

    def _cleanup(self):
        for run in self.runs:
            if run.process.poll() is None:
                run.process.kill()
        vdbwine.end_session(self.prefix)
        shutil.rmtree(self.work, ignore_errors=True)

    # --- programs ---------------------------------------------------------------------------
    def env(self, **extra):
        env = vdbwine.wine_env(self.prefix)
        env.update(extra)
        return env

    def start(self, exe=None, *args, env=None) -> Run:
        """Starts the installer (or a variant) with a step log of its own."""
        log = self.work / f"run{len(self.runs)}.log"
        argv = ["wine", str(exe or self.installer_path()), *map(str, args), "/log:" + win(log)]
        vdbwine.start_server(self.prefix)
        with open(log.with_suffix(".out"), "wb") as output:
            process = subprocess.Popen(argv, env=env or self.env(), stdin=subprocess.DEVNULL, stdout=output,
                                       stderr=subprocess.STDOUT)
        run = Run(process, log)
        self.runs.append(run)
        return run

    def run_installer(self, *args, exe=None, timeout=120, env=None):
        """Runs the installer to its end; returns (exit code, step log)."""
        run = self.start(exe, *args, env=env)
        try:
            code = run.wait(timeout)
        except subprocess.TimeoutExpired:
            run.process.kill()
            raise AssertionError(f"installer did not end within {timeout} s:\n{run.log()}")
        return code, run.log()

    def installer_path(self):
        return INSTALLER

    def tool(self, *args, timeout=60) -> subprocess.CompletedProcess:
        return vdbwine.run_wine(self.prefix, [BIN_DIR / "wintool.exe", *args], timeout=timeout,
                                capture_output=True, text=True, env=self.env())

    def press(self, dialog_text, button_id, timeout_ms=20000):
        self.assertEqual(self.tool("wait-dialog", dialog_text, timeout_ms).returncode, 0,
                         f"no dialog showing {dialog_text!r}: {self.tool('dialogs').stdout}")
        self.assertEqual(self.tool("press", dialog_text, button_id).returncode, 0)

    def press_box(self, run, text, button_id, timeout=30):
        """Clicks button_id of the skinned message box of run that shows text (the box ends on
        WM_COMMAND with the button's id, as a click sends it)."""
        deadline = time.monotonic() + timeout
        while True:
            window = run.message_box(text, timeout)
            if self.tool("post", window, 0x0111, button_id, 0).returncode == 0:
                return
            # An earlier box with the same text, already gone: the new one is not logged yet.
            if time.monotonic() > deadline:
                raise AssertionError(f"box {window} is gone and no other shows {text!r}:\n{run.log()}")
            time.sleep(0.1)

    def hold_mutex(self, name):
        """Holds a named mutex from another process of the prefix's session."""
        return self.hold("hold-mutex", name)

    @contextlib.contextmanager
    def hold(self, verb, target, ms=120000):
        """Runs wintool VERB TARGET MS (hold-mutex, hold-file, hold-module) while the block runs."""
        vdbwine.start_server(self.prefix)
        holder = subprocess.Popen(["wine", str(BIN_DIR / "wintool.exe"), verb, str(target), str(ms)],
                                  env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "held")
            yield
        finally:
            holder.kill()
            holder.wait()
            holder.stdout.close()

    def dialogs(self) -> str:
        return self.tool("dialogs").stdout

    # --- variants -----------------------------------------------------------------------------
    def pack(self, name, *args) -> Path:
        out = self.work / name
        subprocess.run([sys.executable, str(SOURCE_DIR / "scripts" / "pack"), "-o", str(out), *map(str, args)],
                       env=self.env(), check=True, timeout=600)
        return out
