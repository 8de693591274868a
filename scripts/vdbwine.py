"""Shared by the project's scripts and tests: running Windows programs under Wine."""
import os
import subprocess
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parent.parent


def build_dir() -> Path:
    return Path(os.environ.get("VDB_BUILD_DIR", SOURCE_DIR / "build")).resolve()


def to_windows_path(path) -> str:
    """A Linux path as Wine sees it through drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def template_prefix() -> Path:
    return Path(os.environ.get("VDB_WINE_TEMPLATE", build_dir() / "wine" / "template"))


def ensure_prefix(prefix: Path) -> Path:
    """A private copy of the template prefix at prefix (made once)."""
    template = template_prefix()
    if not (template / ".complete").exists():
        subprocess.run([str(SOURCE_DIR / "scripts" / "wine-template"), str(template)], check=True)
    if not (prefix / "system.reg").exists():
        subprocess.run([str(SOURCE_DIR / "scripts" / "wine-prefix-copy"), str(template), str(prefix)], check=True)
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


def run_wine(prefix: Path, args, timeout=120, **kwargs) -> subprocess.CompletedProcess:
    start_server(prefix)
    env = kwargs.pop("env", None) or wine_env(prefix)
    return subprocess.run(["wine", *map(str, args)], env=env, timeout=timeout, **kwargs)


def end_session(prefix: Path):
    env = wine_env(prefix)
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL)
