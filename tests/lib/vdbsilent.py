"""Silent installations into the demo suite: signature payloads of realistic shape, installer
variants that carry them (signed by the demo suite's maker), the suite's own copy
"VdbUpd.exe", and what a run left in the engine folder and the registry."""
import atexit
import os
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from vdbtest import BIN_DIR, SOURCE_DIR, WORK_ROOT, WineTestCase, win  # noqa: E402 (puts scripts/ on the path)
import vdbsuite  # noqa: E402
import vdbwine  # noqa: E402

BD_TIME = 1457480645
ENGINE_SWITCHES_KEY = r"Software\TarvoHalvex\DeepScan"
APP_PATHS_KEY = vdbsuite.APP_PATHS_KEY

_variant_cache = {}
_cache_root = None


def engine_files(seed=1, big=1_200_000, bd_time=BD_TIME) -> dict:
    """Item path -> bytes of a Bitdefender archive: incompressible signature files (the archive
    is then above the 1 MiB placeholder limit), the update file and a module."""
    rng = random.Random(seed)
    return {
        r"bd\Plugins\emalware.000": rng.randbytes(big),
        r"bd\Plugins\emalware.001": rng.randbytes(big // 3),
        r"bd\Plugins\emalware.002": rng.randbytes(4096),
        r"bd\Plugins\update_BD.txt": f"2016-03-09\r\n11223344\r\nUpdate time GMT: {bd_time}\r\n7.1\r\n".encode(),
        r"bd\vdbup.dll": rng.randbytes(70_000),
        r"bd\core\bdcore.dat": b"",
    }


def write_tree(root: Path, files: dict) -> Path:
    for relative, data in files.items():
        path = root.joinpath(*relative.split("\\"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return root


def _cache_dir() -> Path:
    global _cache_root
    if _cache_root is None:
        WORK_ROOT.mkdir(parents=True, exist_ok=True)
        _cache_root = Path(tempfile.mkdtemp(prefix="silent-variants.", dir=WORK_ROOT))
        atexit.register(shutil.rmtree, _cache_root, True)
    return _cache_root


def sign(source: Path, target: Path, signer="test") -> Path:
    subprocess.run([str(SOURCE_DIR / "scripts" / "test-signer"), "sign", "--signer", signer, str(source), str(target)],
                   check=True, capture_output=True, timeout=120)
    return target


def signing_options(signer="test") -> list:
    """scripts/pack's options that sign with the test signer signer (None: none)."""
    if not signer:
        return []
    folder = Path(subprocess.run([str(SOURCE_DIR / "scripts" / "test-signer"), "dir", signer], check=True,
                                 capture_output=True, text=True).stdout.strip())
    return ["--sign-cert", folder / "cert.pem", "--sign-key", folder / "key.pem"]


def variant(key: str, *pack_args, signer="test") -> Path:
    """An installer variant that trusts the demo suite's signer, packed with pack_args and signed
    by signer (None: unsigned); made once per test process and key."""
    if key in _variant_cache:
        return _variant_cache[key]
    result = _cache_dir() / f"{key}.exe"
    env = {k: v for k, v in os.environ.items() if k != "WINEPREFIX"}  # packing uses its own tools prefix
    subprocess.run([sys.executable, str(SOURCE_DIR / "scripts" / "pack"), "-o", str(result), "--trust-test-signer",
                    *map(str, pack_args), *signing_options(signer)], env=env, check=True, timeout=600,
                   capture_output=True)
    _variant_cache[key] = result
    return result


def content_folder(key="standard", files=None) -> Path:
    """A folder holding files (engine_files() by default), made once per test process and key."""
    folder = _cache_dir() / f"{key}.content"
    if not folder.exists():
        write_tree(folder, files or engine_files())
    return folder


def payload_variant(key="standard", files=None, *pack_args) -> Path:
    """An installer carrying files (engine_files() by default) as its FILE 511."""
    return variant(key, *bd_payload(content_folder(key, files)), *pack_args)


def bd_payload(folder: Path, bd_time=BD_TIME) -> list:
    """scripts/pack's options that make folder the first engine's payload of time bd_time."""
    return ["--bd", folder, "--bd-time", bd_time]


def edited_variant(key: str, base: Path, resource_id: int, data: Path) -> Path:
    """A copy of the variant base whose FILE resource_id holds the bytes of data, signed by the
    test signer: a release that scripts/pack refuses to make, such as one with a damaged archive."""
    if key in _variant_cache:
        return _variant_cache[key]
    edited = _cache_dir() / f"{key}.unsigned.exe"
    shutil.copyfile(base, edited)
    tools_prefix = vdbwine.ensure_prefix(vdbwine.build_dir() / "wine" / "tools")
    result = vdbwine.run_wine(tools_prefix, [BIN_DIR / "resedit.exe", "set", win(edited), f"{resource_id}={win(data)}"],
                              timeout=600, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    _variant_cache[key] = sign(edited, _cache_dir() / f"{key}.exe")
    return _variant_cache[key]


# The switch of the engine set: the staging folder beside the engine root, and an old and a
# new set that differ in every file, with one file only in the old and two only in the new.
STAGING = "Tarvo_installer_staging"
FAULTS_EXE = BIN_DIR / "OfflineVdbInstallerFaults.exe"


def old_files() -> dict:
    return {**engine_files(seed=1), r"bd\Plugins\retired.dat": b"only in the old set"}


def new_files() -> dict:
    return {**engine_files(seed=2), r"bd\Plugins\added1.dat": b"new one" * 300,
            r"bd\Plugins\added2.dat": b"new two" * 300}


def faults_variant() -> Path:
    """An installer built with its fault points live (VDB_FAULT), carrying new_files()."""
    return variant("switch-faults", "--from", FAULTS_EXE, *bd_payload(content_folder("switch", new_files())))


def read_machine_values(prefix: Path, key: str, view32=True) -> dict:
    """The values of HKLM\\key as saved in the prefix's system.reg (the session must have ended):
    name -> int for REG_DWORD, str for REG_SZ, None when the key is missing."""
    key = vdbsuite.machine_key_path(prefix, key, view32)
    wanted = "[" + key.replace("\\", "\\\\").lower() + "]"
    values, inside = None, False
    for line in (Path(prefix) / "system.reg").read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("["):
            inside = line[: line.rfind("]") + 1].lower() == wanted
            if inside:
                values = {}
            continue
        if inside and line.startswith('"') and "=" in line:
            name, _, data = line.partition("=")
            name = name.strip('"')
            if data.startswith("dword:"):
                values[name] = int(data[6:], 16)
            elif data.startswith('"'):
                values[name] = data.strip('"')
            else:
                values[name] = data
    return values


class SilentTestCase(WineTestCase):
    """A test with the demo suite freshly provisioned in its own prefix."""

    suite_options = {}

    def setUp(self):
        super().setUp()
        self.suite = vdbsuite.provision(self.prefix, **self.suite_options)
        self.engine = self.suite.folder / "deepscan" / "SDEng"

    def provision_on(self, letter, target, kind):
        """(Re)provisions the suite on drive letter, mapped to target as a drive of kind."""
        vdbsuite.set_wine_drive(self.prefix, letter, target, kind)
        self.suite = vdbsuite.provision(self.prefix, path=f"{letter.upper()}:\\Tarvo Halvex")
        self.engine = self.suite.folder / "deepscan" / "SDEng"

    def provision_on_nearly_full_drive(self, letter="s"):
        """(Re)provisions the suite on a fixed drive of 48 MiB, a tmpfs, which leaves less free
        space than an installation needs; skips the test where no tmpfs can be mounted."""
        target = self.work / "small"
        target.mkdir()
        if not self.mount("-t", "tmpfs", "-o", "size=48m", "tmpfs", str(target)):
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", str(target)], capture_output=True)
        self.provision_on(letter, target, "hd")

    def mount(self, *args) -> bool:
        """mount with args (root only); False where mounting is not allowed."""
        return os.geteuid() == 0 and subprocess.run(["mount", *args], capture_output=True).returncode == 0

    def suite_copy(self, source: Path) -> Path:
        """source installed as the suite's own copy "VdbUpd.exe"."""
        copy = self.suite.folder / "VdbUpd.exe"
        shutil.copyfile(source, copy)
        return copy

    def run_silent(self, payload: Path, *args, exe=None, timeout=180, env=None):
        """VdbUpd.exe (a copy of payload unless exe) /s /src:payload; returns (code, log)."""
        exe = exe or self.suite_copy(payload)
        return self.run_installer("/s", "/src:" + win(payload), *args, exe=exe, timeout=timeout, env=env)

    def engine_snapshot(self) -> dict:
        """Relative path -> bytes of everything below the engine folder."""
        if not self.engine.exists():
            return {}
        return {str(p.relative_to(self.engine)).replace("/", "\\"): p.read_bytes()
                for p in sorted(self.engine.rglob("*")) if p.is_file()}

    def machine_values(self, key, view32=True):
        vdbwine.end_session(self.prefix)
        return read_machine_values(self.prefix, key, view32)

    def work_folders(self):
        """The installer's work folders left in the prefix's temporary folders."""
        found = []
        for temp in (self.prefix / "drive_c" / "users").glob("*/Temp"):
            found += sorted(temp.glob("Tarvo_install_*"))
        return found

    def assertPlaced(self, files: dict):
        for relative, data in files.items():
            placed = self.engine.joinpath(*relative.split("\\"))
            self.assertTrue(placed.is_file(), relative)
            self.assertEqual(placed.read_bytes(), data, relative)
