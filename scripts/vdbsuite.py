"""The demo suite: provisions a Wine prefix with the suite installed, for the demo and for
the end-to-end tests, and reads what the suite's stand-ins recorded.

    import vdbsuite
    suite = vdbsuite.provision(prefix, zazaz_version="3.1.0.7", language="ru", without=["tray"])
    suite.windows_path, suite.folder, suite.journal()

The stand-ins are built from suite/ into BUILD/suite (see suite/CMakeLists.txt: adding a
component there is one call; a component that also needs registry entries adds a function to
COMPONENT_REGISTRY below). Registry entries are written straight into the prefix's
system.reg before Wine runs in it, so provisioning starts no Wine process.
"""
import os
import shlex
import shutil
import struct
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path, PureWindowsPath

import vdbwine

SOURCE_DIR = vdbwine.SOURCE_DIR
TEST_SIGNER = SOURCE_DIR / "scripts" / "test-signer"

APP_PATHS_KEY = r"Software\Microsoft\Windows\CurrentVersion\App Paths\VaRazaVadi.exe"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\TarvoHalvex"
LIVEUP_KEY = r"Software\TarvoSafe\Liveup"
DEFAULT_ZAZAZ_VERSION = "1.0.0.1"  # as built (suite/zazaz/zazaz.rc)
BUILT_EDITION = "Professional"
PRODUCT_NAME_FIELD = "Tarvo Halvex (Professional)".ljust(59)  # the padded value in zazaz.rc
MIN_UNIX_TIME = 1000000000

# Registry entries of a component beyond its files: component -> function(prefix, suite).
COMPONENT_REGISTRY = {}


# --- the suite's machine-identifier digest ----------------------------------------------------
def digest_text(text: str) -> str:
    """The suite's digest text (MD5 finalised twice), written independently of the installer's
    code so that each checks the other."""
    data = text.encode("latin-1", "replace")[:259]
    state = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    shifts = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
    import math
    sines = [int(abs(math.sin(i + 1)) * 2**32) & 0xFFFFFFFF for i in range(64)]

    def transform(block):
        m = struct.unpack("<16I", block)
        a, b, c, d = state
        for i in range(64):
            if i < 16:
                f, g = (b & c) | (~b & d), i
            elif i < 32:
                f, g = (d & b) | (~d & c), (5 * i + 1) % 16
            elif i < 48:
                f, g = b ^ c ^ d, (3 * i + 5) % 16
            else:
                f, g = c ^ (b | ~d), (7 * i) % 16
            x = (a + (f & 0xFFFFFFFF) + sines[i] + m[g]) & 0xFFFFFFFF
            a, d, c, b = d, c, b, (b + ((x << shifts[i]) | (x >> (32 - shifts[i])))) & 0xFFFFFFFF
        for i, v in enumerate((a, b, c, d)):
            state[i] = (state[i] + v) & 0xFFFFFFFF

    buffered, count = bytearray(), 0

    def update(chunk):
        nonlocal buffered, count
        count += len(chunk)
        buffered += chunk
        while len(buffered) >= 64:
            transform(bytes(buffered[:64]))
            del buffered[:64]

    def finalize():
        nonlocal buffered
        bits = (count * 8) & 0xFFFFFFFFFFFFFFFF
        index = count % 64
        update(b"\x80" + b"\0" * ((56 - index if index < 56 else 120 - index) - 1))
        transform(bytes(buffered[:56]) + struct.pack("<Q", bits))

    update(data)
    finalize()
    finalize()
    return struct.pack("<4I", *state).hex()


def stored_machine_id(identifier: str) -> str:
    """The "mid" value that stores identifier with its check."""
    return identifier + digest_text(identifier)


# --- the prefix's registry ---------------------------------------------------------------------
def _reg_escape(text: str) -> str:
    out = []
    for unit in struct.unpack(f"<{len(text.encode('utf-16-le')) // 2}H", text.encode("utf-16-le")):
        ch = chr(unit)
        if ch in '\\"':
            out.append("\\" + ch)
        elif 0x20 <= unit < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\x{unit:04x}")
    return "".join(out)


def is_64bit_prefix(prefix: Path) -> bool:
    with open(Path(prefix) / "system.reg", encoding="utf-8", errors="replace") as f:
        for _ in range(10):
            if f.readline().strip() == "#arch=win64":
                return True
    return False


# Below HKLM\Software, keys that both registry views share on 64-bit Windows (as Wine does).
SHARED_SOFTWARE_KEYS = ("software\\microsoft\\windows\\currentversion\\app paths",)


def machine_key_path(prefix: Path, key: str, view32=True) -> str:
    """Where HKLM\\key is kept in the prefix's system.reg, as a 32-bit program sees it when
    view32: below Software\\Wow6432Node on 64-bit Windows, unless both views share the key."""
    lowered = key.lower()
    shared = any(lowered == k or lowered.startswith(k + "\\") for k in SHARED_SOFTWARE_KEYS)
    if view32 and not shared and lowered.startswith("software\\") and is_64bit_prefix(prefix):
        return "Software\\Wow6432Node\\" + key[len("software\\"):]
    return key


def set_machine_keys(prefix: Path, key: str, values: dict, view32=True):
    """Writes values (str -> REG_SZ, int -> REG_DWORD) under HKLM\\key, as a 32-bit program sees
    it when view32. The prefix's Wine session must not be running (it would save its own
    registry over this)."""
    prefix = Path(prefix)
    key = machine_key_path(prefix, key, view32)
    lines = [f"\n[{key.replace(chr(92), chr(92) * 2)}] {int(time.time())}"]
    for name, value in values.items():
        quoted = "@" if name == "" else f'"{_reg_escape(name)}"'
        if isinstance(value, int):
            lines.append(f"{quoted}=dword:{value & 0xFFFFFFFF:08x}")
        else:
            lines.append(f'{quoted}="{_reg_escape(value)}"')
    with open(prefix / "system.reg", "a", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def set_stored_machine_id(prefix: Path, value: str):
    vdbwine.end_session(prefix)
    set_machine_keys(prefix, LIVEUP_KEY, {"mid": value})


def set_wine_drive(prefix: Path, letter: str, target: Path, kind: str = None):
    """Maps drive letter to a Linux folder; kind ("hd", "network", "cdrom", "floppy", "ramdisk")
    sets the type that GetDriveTypeW reports."""
    vdbwine.end_session(prefix)
    link = Path(prefix) / "dosdevices" / f"{letter.lower()}:"
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(Path(target).resolve())
    if kind:
        set_machine_keys(prefix, r"Software\Wine\Drives", {f"{letter.lower()}:": kind}, view32=False)


def unix_path(prefix: Path, windows_path: str) -> Path:
    """The Linux path of a Windows path of the prefix (through its dosdevices links)."""
    win = PureWindowsPath(windows_path)
    drive = win.drive.lower()
    if not drive.endswith(":"):
        raise ValueError(f"not a drive path: {windows_path}")
    root = (Path(prefix) / "dosdevices" / drive).resolve()
    return root.joinpath(*win.parts[1:])


# --- signing -----------------------------------------------------------------------------------
def signer_thumbprint(name="test") -> str:
    return subprocess.run([str(TEST_SIGNER), "thumbprint", name], check=True, capture_output=True,
                          text=True).stdout.strip()


def sign(source: Path, target: Path, signer="test"):
    subprocess.run([str(TEST_SIGNER), "sign", "--signer", signer, str(source), str(target)], check=True)


# --- the stand-ins -----------------------------------------------------------------------------
def suite_build_dir() -> Path:
    return vdbwine.build_dir() / "suite"


def components() -> dict:
    """Component name -> relative paths of its files, from the build's manifest."""
    manifest = suite_build_dir() / "components.txt"
    if not manifest.exists():
        raise FileNotFoundError(f"{manifest} is missing: build the project first")
    table = {}
    for line in manifest.read_text().splitlines():
        if "\t" in line:
            name, relpath = line.split("\t", 1)
            table.setdefault(name, []).append(relpath)
    table.setdefault("config", [])  # written by the provisioning, not built
    return table


def _version_words(version: str):
    parts = [int(p) for p in version.split(".")]
    if len(parts) != 4 or any(not 0 <= p <= 0xFFFF for p in parts):
        raise ValueError(f"version wants A.B.C.D with parts up to 65535: {version!r}")
    return parts


def patch_zazaz(data: bytes, version: str, edition: str) -> bytes:
    """ZaZaz.dll with its fixed file and product version set to version and its product name
    naming edition."""
    a, b, c, d = _version_words(version)
    out = bytearray(data)
    at = out.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        raise ValueError("ZaZaz.dll has no fixed file info")
    ms, ls = (a << 16) | b, (c << 16) | d
    struct.pack_into("<4I", out, at + 8, ms, ls, ms, ls)
    old = PRODUCT_NAME_FIELD.encode("utf-16-le")
    new_text = f"Tarvo Halvex ({edition})"
    if len(new_text) > len(PRODUCT_NAME_FIELD):
        raise ValueError(f"edition name too long: {edition!r}")
    new = new_text.ljust(len(PRODUCT_NAME_FIELD)).encode("utf-16-le")
    if out.find(old) < 0:
        raise ValueError("ZaZaz.dll has no product name field")
    out = out.replace(old, new, 1)
    return bytes(out)


DEFAULT_REPORT_BASE = "http://report.tarvohalvex.example/safei18n/"
URL_SETTINGS_PLACEHOLDERS = {1001: "@REPORT_BASE@".ljust(212, "#"), 114: "@SECOND_BASE@".ljust(212, "#")}


def patch_url_settings(data: bytes, base: str, second_base: str) -> bytes:
    """UrlSettings.dll.locale with its report base (string 1001) and second base (string 114)
    set. Each placeholder is the last string of its block, so the text after a shorter value
    is zero-filled and reads as empty strings."""
    out = bytearray(data)
    for string_id, value in ((1001, base), (114, second_base)):
        placeholder = URL_SETTINGS_PLACEHOLDERS[string_id]
        old = struct.pack("<H", len(placeholder)) + placeholder.encode("utf-16-le")
        at = out.find(old)
        if at < 0:
            raise ValueError(f"UrlSettings.dll.locale has no placeholder for string {string_id}")
        if len(value) > len(placeholder):
            raise ValueError(f"report base longer than {len(placeholder)} characters: {value!r}")
        new = struct.pack("<H", len(value)) + value.encode("utf-16-le")
        out[at:at + len(old)] = new + b"\0" * (len(old) - len(new))
    return bytes(out)


def engine_update_text(seconds: int) -> bytes:
    local = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(seconds))
    return f"{local}\r\n11223344\r\nUpdate time GMT: {seconds}\r\n7.9\r\n".encode("ascii")


@dataclass
class JournalEntry:
    component: str
    event: str
    fields: dict = field(default_factory=dict)


@dataclass
class Suite:
    prefix: Path
    windows_path: str
    folder: Path

    def journal(self):
        """The stand-ins' events, in order."""
        path = self.folder / "journal.log"
        if not path.exists():
            return []
        entries = []
        # Every entry ends with a newline; a last line without one is still being written.
        for line in path.read_text(encoding="utf-8", errors="replace").split("\n")[:-1]:
            words = shlex.split(line, posix=True)
            if len(words) >= 2:
                fields = dict(w.split("=", 1) for w in words[2:] if "=" in w)
                entries.append(JournalEntry(words[0], words[1], fields))
        return entries

    def events(self, component, event=None):
        return [e for e in self.journal() if e.component == component and (event is None or e.event == event)]


def default_suite_path(prefix: Path) -> str:
    return r"C:\Program Files (x86)\Tarvo Halvex" if is_64bit_prefix(prefix) else r"C:\Program Files\Tarvo Halvex"


def provision(prefix: Path, path: str = None, installed_bd_time: int = None, installed_avira_time: int = None,
              zazaz_version: str = None, edition: str = None, language: str = None, channel: str = None,
              without=(), report_base: str = None, default_report_base: str = None) -> Suite:
    """Makes prefix (a copy of the template, if it is not a prefix yet) with the suite installed
    at path. language/channel None write the defaults ("en", "demo"); "" leaves the key out.
    without names components to leave out (see components()). report_base is the report server
    of the URL settings in the language's folder "i18n\\LANGUAGE" and, unless
    default_report_base names another, in "i18n\\default"."""
    prefix = vdbwine.ensure_prefix(Path(prefix))
    vdbwine.end_session(prefix)  # a running session would save its registry over these edits
    table = components()
    unknown = set(without) - set(table)
    if unknown:
        raise ValueError(f"unknown components {sorted(unknown)}; known: {sorted(table)}")
    path = path or default_suite_path(prefix)
    folder = unix_path(prefix, path)
    folder.mkdir(parents=True, exist_ok=True)
    built = suite_build_dir()

    for name, files in table.items():
        if name in without:
            continue
        for relpath in files:
            target = folder / relpath
            target.parent.mkdir(parents=True, exist_ok=True)
            if name == "zazaz" and (zazaz_version or edition):
                unsigned = target.with_name(target.name + ".unsigned")
                unsigned.write_bytes(patch_zazaz((built / "unsigned" / relpath).read_bytes(),
                                                 zazaz_version or DEFAULT_ZAZAZ_VERSION, edition or BUILT_EDITION))
                sign(unsigned, target)
                unsigned.unlink()
            elif name == "urlsettings":
                built_settings = (built / "unsigned" / relpath).read_bytes()
                base = report_base or DEFAULT_REPORT_BASE
                # the i18n stand-in answers the config's language, "en" without one
                language_folder = folder / "i18n" / (language or "en" if "config" not in without else "en")
                for where, where_base in ((target, default_report_base or base),
                                          (language_folder / target.name, base)):
                    where.parent.mkdir(parents=True, exist_ok=True)
                    unsigned = where.with_name(where.name + ".unsigned")
                    unsigned.write_bytes(patch_url_settings(built_settings, where_base, where_base))
                    sign(unsigned, where)
                    unsigned.unlink()
            else:
                shutil.copyfile(built / "files" / relpath, target)
        if name in COMPONENT_REGISTRY:
            COMPONENT_REGISTRY[name](prefix, Suite(prefix, path, folder))

    if "config" not in without:
        lines = ["[UI]"]
        if language != "":
            lines.append(f"language={language or 'en'}")
        if channel != "":
            lines.append(f"channel={channel or 'demo'}")
        (folder / "config.ini").write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")

    engine = folder / "deepscan" / "SDEng"
    if installed_bd_time is not None:
        plugins = engine / "bd" / "Plugins"
        plugins.mkdir(parents=True, exist_ok=True)
        (plugins / "emalware.001").write_bytes(b"demo signatures\n")
        (plugins / "update_BD.txt").write_bytes(engine_update_text(installed_bd_time))
    if installed_avira_time is not None:
        savapi = engine / "savapi"
        savapi.mkdir(parents=True, exist_ok=True)
        (savapi / "vbase000.vdf").write_bytes(b"demo signatures\n")
        (savapi / "update_AVIRA.txt").write_bytes(engine_update_text(installed_avira_time))

    set_machine_keys(prefix, APP_PATHS_KEY, {"": str(PureWindowsPath(path) / "VaRazaVadi.exe"), "Path": path})
    set_machine_keys(prefix, UNINSTALL_KEY, {
        "DisplayName": "Tarvo Halvex", "DisplayVersion": zazaz_version or DEFAULT_ZAZAZ_VERSION,
        "InstallLocation": path, "Publisher": "Tarvo Halvex", "Edition": edition or BUILT_EDITION})
    return Suite(prefix, path, folder)
import vdbsuite_services  # noqa: E402,F401  (registers the services and processes components)
