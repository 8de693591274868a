"""The demo suite's services and processes: their service registrations at provisioning time,
the options that make a stand-in misbehave, and a running suite.

    import vdbsuite, vdbsuite_services
    suite = vdbsuite.provision(prefix)
    vdbsuite_services.misbehave(suite, "tray-silent")
    running = vdbsuite_services.run(suite)     # services and processes up, session kept alive
    ...
    running.stop()

Misbehaviours (standins.ini in the suite folder, read by the stand-ins when they act):
  tray-silent          the tray service accepts connections and never answers
  ignore-stop          the active-defense process ignores stopService and the stop control
  hang-installer       "DiDaviruRoruvor.exe /install" takes 20 s
  stuck-stop-pending   KvService answers a stop with SERVICE_STOP_PENDING for ever
  sptool-fail          the self-protection tool ("safemon\\SpTool.exe /unprotect") reports failure
  sptool-slow          the self-protection tool takes 4 s
"""
import configparser
import subprocess
import time
from pathlib import Path, PureWindowsPath

import vdbsuite
import vdbwine

MISBEHAVIOURS = {
    "tray-silent": ("activedefense", "tray_silent"),
    "ignore-stop": ("activedefense", "ignore_stop"),
    "hang-installer": ("activedefense", "hang_install"),
    "stuck-stop-pending": ("kvservice", "stuck_stop"),
    "sptool-fail": ("sptool", "fail"),
    "sptool-slow": ("sptool", "slow"),
}
SERVICES_KEY = "System\\CurrentControlSet\\Services\\"
# Started by run(), in this order; each is a component and its program.
PROCESSES = [("main", "VaRazaVadi.exe"), ("tray", "safemon/Rerevurev.exe"), ("kvsafetray", "safemon/KvSafeTray.exe"),
             ("helpers", "TarvoHxLiveUpd.exe"), ("helpers", "moduleupdate.exe"), ("helpers", "KvWatchdog.exe")]


def _installer_auth_key() -> str:
    """The tray service's number as the installer is configured with it (FILE 502)."""
    for line in (vdbsuite.SOURCE_DIR / "resources" / "texts.ini").read_text(encoding="utf-8").splitlines():
        if line.startswith("tray_auth_key="):
            return line.split("=", 1)[1].strip()
    raise ValueError("resources/texts.ini has no tray_auth_key")


def _options(suite) -> configparser.ConfigParser:
    options = configparser.ConfigParser()
    options.optionxform = str
    path = suite.folder / "standins.ini"
    if path.exists():
        options.read_string(path.read_text(encoding="utf-16"))
    return options


def _write_options(suite, options):
    lines = []
    for section in options.sections():
        lines.append(f"[{section}]")
        lines.extend(f"{key}={value}" for key, value in options[section].items())
    (suite.folder / "standins.ini").write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")


def misbehave(suite, *names):
    options = _options(suite)
    for name in names:
        if name not in MISBEHAVIOURS:
            raise ValueError(f"unknown misbehaviour {name!r}; known: {sorted(MISBEHAVIOURS)}")
        section, key = MISBEHAVIOURS[name]
        if not options.has_section(section):
            options.add_section(section)
        options[section][key] = "1"
    _write_options(suite, options)


def _register_service(prefix, name, binary, start):
    vdbsuite.set_machine_keys(prefix, SERVICES_KEY + name, {
        "Type": 0x10, "Start": start, "ErrorControl": 1, "ImagePath": binary, "ObjectName": "LocalSystem",
        "DisplayName": name}, view32=False)


def _register_active_defense(prefix, suite):
    program = PureWindowsPath(suite.windows_path) / "safemon" / "DiDaviruRoruvor.exe"
    _register_service(prefix, "DiDaviruRoruvor", f'"{program}" /service', 3)
    options = _options(suite)
    if not options.has_section("tray"):
        options.add_section("tray")
    options["tray"]["auth_key"] = _installer_auth_key()
    _write_options(suite, options)


def _register_kv_service(prefix, suite):
    _register_service(prefix, "KvService", f'"{PureWindowsPath(suite.windows_path) / "KvService.exe"}" /service', 3)


vdbsuite.COMPONENT_REGISTRY["activedefense"] = _register_active_defense
vdbsuite.COMPONENT_REGISTRY["kvservice"] = _register_kv_service


class RunningSuite:
    def __init__(self, suite, processes):
        self.suite = suite
        self.processes = processes

    def stop(self):
        vdbwine.end_session(self.suite.prefix)
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait()


def _wait_for(suite, component, event, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if suite.events(component, event):
            return
        time.sleep(0.1)
    raise TimeoutError(f"no '{component} {event}' in the journal: {suite.journal()}")


def run(suite, wintool: Path = None) -> RunningSuite:
    """Starts the suite's services (DiDaviruRoruvor with "install", as the installer does) and
    processes, and an idle process that keeps the prefix's Wine session (and with it the
    services) alive until the session is ended."""
    wintool = wintool or vdbwine.build_dir() / "bin" / "wintool.exe"
    env = vdbwine.wine_env(suite.prefix)
    vdbwine.start_server(suite.prefix)
    quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes = [subprocess.Popen(["wine", str(wintool), "hold-mutex", "Local\\VdbDemoSuiteSession", "86400000"],
                                  **quiet)]
    installed = vdbsuite.components()
    present = {name for name, files in installed.items() if all((suite.folder / f).exists() for f in files)}
    for name, service, args in (("kvservice", "KvService", []), ("activedefense", "DiDaviruRoruvor", ["install"])):
        if name in present:
            vdbwine.run_wine(suite.prefix, [wintool, "start-service", service, *args], timeout=60)
            _wait_for(suite, name, "service-start")
    for name, relpath in PROCESSES:
        if name in present and (suite.folder / relpath).exists():
            processes.append(subprocess.Popen(["wine", str(suite.folder / relpath)], **quiet))
    if "activedefense" in present:
        _wait_for(suite, "activedefense", "tray-listening")
    if "kvsafetray" in present:
        _wait_for(suite, "kvsafetray", "icon")
    return RunningSuite(suite, processes)
