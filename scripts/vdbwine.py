"""Shared by the project's scripts and tests: running Windows programs under Wine."""
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parent.parent


def build_dir() -> Path:
    return Path(os.environ.get("VDB_BUILD_DIR", SOURCE_DIR / "build")).resolve()


def to_windows_path(path) -> str:
    """A Linux path as Wine sees it through drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def template_prefix() -> Path:
    return Path(os.environ.get("VDB_WINE_TEMPLATE", build_dir() / "wine" / "template"))


def template_arch() -> str:
    """win32, or win64 where the tests run on 64-bit Windows."""
    return os.environ.get("VDB_WINE_ARCH", "win32")


def ensure_prefix(prefix: Path) -> Path:
    """A private copy of the template prefix at prefix (made once)."""
    template = template_prefix()
    if not (template / ".complete").exists():
        subprocess.run([str(SOURCE_DIR / "scripts" / "wine-template"), str(template), template_arch()], check=True)
    if not (prefix / "system.reg").exists():
        # Parallel tests may ask for the same shared prefix at once: each copies into a folder of
        # its own and the first rename wins.
        prefix.parent.mkdir(parents=True, exist_ok=True)
        staging = Path(tempfile.mkdtemp(prefix=prefix.name + ".", dir=prefix.parent))
        subprocess.run([str(SOURCE_DIR / "scripts" / "wine-prefix-copy"), str(template), str(staging)], check=True)
        try:
            staging.rename(prefix)
        except OSError:
            shutil.rmtree(staging, ignore_errors=True)
            if not (prefix / "system.reg").exists():
                raise
    return prefix


def wine_env(prefix: Path) -> dict:
    env = dict(os.environ)
    env.update(WINEPREFIX=str(prefix), WINEDEBUG=env.get("WINEDEBUG", "-all"), WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def start_server(prefix: Path, linger_seconds=5):
    """Starts the prefix's wineserver detached from our pipes (no-op when it runs).

    Whichever wine command starts the server hands it its standard output; a caller that
    reads that output to its end would then wait for the server to exit."""
    subprocess.run(["wineserver", f"-p{linger_seconds}"], env=wine_env(prefix), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_wine(prefix: Path, args, timeout=120, capture_output=False, text=False, env=None) -> subprocess.CompletedProcess:
    """Runs a Windows program to its end. Output is captured through files, not pipes: the
    Wine session's own processes inherit the program's handles and would hold a pipe open
    until the session ends."""
    start_server(prefix)
    argv = ["wine", *map(str, args)]
    if not capture_output:
        return subprocess.run(argv, env=env or wine_env(prefix), timeout=timeout, stdin=subprocess.DEVNULL)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run(argv, env=env or wine_env(prefix), timeout=timeout, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=err)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    if text:
        stdout, stderr = stdout.decode("utf-8", "replace"), stderr.decode("utf-8", "replace")
    return subprocess.CompletedProcess(argv, result.returncode, stdout, stderr)


def end_session(prefix: Path):
    env = wine_env(prefix)
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL)
