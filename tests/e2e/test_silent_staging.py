"""The staging folder as outside input, a rollback that meets a held file, a deferral cut short,
and the order in which the switch reaches the disk. Whatever the staging folder holds (a
planted, torn or damaged record), nothing outside the engine root and the staging folder
changes and the installation goes ahead; a file that cannot be put back keeps its old bytes
until the next start can; the staged files and the journal are flushed before the renames
that depend on them."""
import re
import subprocess
import unittest
import zlib

import vdbsilent
from vdbsilent import FAULTS_EXE, STAGING, SilentTestCase, faults_variant, new_files, old_files, vdbwine, win

JOURNAL = "TarvoInstallJournal 1\r\nincoming new\r\n"
VICTIM = b"a file outside the engine folder"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


def record(text: str, odd=False) -> bytes:
    data = "\ufeff".encode("utf-16-le") + text.encode("utf-16-le")
    return data + b"x" if odd else data


def put(item: str, data: bytes) -> str:
    return f"put {len(data)} {zlib.crc32(data):08X} {item}\r\n"


class SilentStagingTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def setUp(self):
        super().setUp()
        self.payload = faults_variant()
        self.exe = self.suite_copy(self.payload)
        self.staging = self.engine.parent / STAGING

    def reset_to_old(self, extra=None):
        for relative in new_files():
            self.engine.joinpath(*relative.split("\\")).unlink(missing_ok=True)
        vdbsilent.write_tree(self.engine, {**old_files(), **(extra or {})})
        subprocess.run(["rm", "-rf", str(self.staging)], check=True)
        return self.engine_snapshot()

    def install(self, source=None, fault=None):
        env = self.env(VDB_FAULT=fault) if fault else None
        return self.run_installer("/s", "/src:" + win(source or self.payload), exe=self.exe, env=env)

    def kill_at(self, point, source=None):
        run = self.start(self.exe, "/s", "/src:" + win(source or self.payload), env=self.env(VDB_FAULT="stop:" + point))
        run.wait_for_log(f"fault point {point}: stopped", timeout=120)
        run.process.kill()
        run.process.wait(30)

    def test_planted_staging_states_touch_nothing_outside_and_the_installation_goes_ahead(self):
        suite_victim = self.suite.folder / "victim.txt"
        drive_victim = self.prefix / "drive_c" / "victim" / "victim.txt"
        planted_incoming = self.suite.folder / "victim-in"
        emalware = r"bd\Plugins\emalware.000"
        cases = [
            ("journal, a path with /", {"journal.txt": record(JOURNAL + "remove ../../victim.txt\r\n")}),
            ("journal, a path with ..", {"journal.txt": record(JOURNAL + "remove ..\\..\\victim.txt\r\n")}),
            ("journal, an absolute path", {"journal.txt": record(JOURNAL + "remove C:\\victim\\victim.txt\r\n")}),
            ("journal, the incoming folder outside",
             {"journal.txt": record("TarvoInstallJournal 1\r\nincoming ..\\..\\victim-in\r\n" + put(emalware, VICTIM))}),
            ("progress, a deferred file outside",
             {"journal.txt": record(JOURNAL + put(emalware, VICTIM)),
              "journal.progress": record("deferred 0 C:\\victim\\victim.txt\r\n")}),
            ("journal of odd length", {"journal.txt": record(JOURNAL + put(emalware, VICTIM), odd=True)}),
            ("journal, a bad CRC token", {"journal.txt": record(JOURNAL + f"put 12 XYZ {emalware}\r\n")}),
        ]
        new = {**old_files(), **new_files()}
        for name, files in cases:
            with self.subTest(name):
                self.reset_to_old()
                vdbsilent.write_tree(self.staging, files)
                for victim in (suite_victim, drive_victim, planted_incoming / "bd" / "Plugins" / "emalware.000"):
                    victim.parent.mkdir(parents=True, exist_ok=True)
                    victim.write_bytes(VICTIM)
                code, log = self.install()
                self.assertEqual(code, 0, log)
                self.assertIn("set aside in", log)
                self.assertEqual(self.engine_snapshot(), new, log)
                for victim in (suite_victim, drive_victim, planted_incoming / "bd" / "Plugins" / "emalware.000"):
                    self.assertEqual(victim.read_bytes(), VICTIM, victim)
                kept = list(self.staging.glob("set-aside-*/journal.txt"))
                self.assertEqual(len(kept), 1, "kept for the help desk")

        with self.subTest("previous set record with /"):
            vdbsilent.write_tree(self.staging, {"previous.txt": record("TarvoInstallSet 1\r\nhad ../../victim.txt\r\n")})
            code, log = self.run_installer("/s", "/rollback", exe=self.exe)
            self.assertEqual(code, 125, log)
            self.assertEqual(suite_victim.read_bytes(), VICTIM)
            self.assertEqual(self.engine_snapshot(), new)

    def test_a_rollback_that_meets_a_held_file_is_finished_by_the_next_start(self):
        old = self.reset_to_old()
        self.kill_at("swapped:5")
        # A damaged staged file makes the next start roll back.
        staged = sorted(p for p in (self.staging / "new").rglob("*") if p.is_file() and p.stat().st_size)
        staged[0].write_bytes(staged[0].read_bytes()[:-1])
        placed = next(rel for rel in new_files() if rel in old and new_files()[rel] != old[rel]
                      and self.staging.joinpath("outgoing", *rel.split("\\")).exists())
        target = self.engine.joinpath(*placed.split("\\"))
        with self.hold("hold-file", win(target)):
            code, log = self.install(source=self.work / "absent.exe")
            self.assertEqual(code, 123, log)
            self.assertIn("switch not rolled back whole", log)
            self.assertNotIn("the engine folder holds the files it had", log)
            self.assertEqual(self.staging.joinpath("outgoing", *placed.split("\\")).read_bytes(), old[placed],
                             "its only old copy stays")
            self.assertTrue((self.staging / "journal.txt").exists())
        self.assertIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY) or {})

        code, log = self.install(source=self.work / "absent.exe")
        self.assertEqual(code, 123, log)
        self.assertIn("switch rolled back", log)
        self.assertEqual(self.engine_snapshot(), old, log)
        self.assertFalse((self.staging / "journal.txt").exists())
        self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY) or {})

    def test_a_deferral_survives_a_kill_and_a_rollback_returns_every_old_file(self):
        # The self-protection module is only ever replaced at the restart.
        protected = r"bd\safemon.dll"
        files = {**new_files(), protected: b"new protected module" * 100}
        payload = vdbsilent.variant("switch-protected", "--from", FAULTS_EXE,
                                    *vdbsilent.bd_payload(vdbsilent.content_folder("switch-protected", files)))
        old = self.reset_to_old({protected: b"old protected module" * 100})
        self.kill_at("deferred", source=payload)
        code, log = self.install(source=self.work / "absent.exe")
        self.assertEqual(code, 123, log)
        self.assertIn("recovery: switch completed", log)
        self.assertPlaced({k: v for k, v in files.items() if k != protected})
        self.assertEqual(self.staging.joinpath("previous", "bd", "safemon.dll").read_bytes(), old[protected],
                         "the previous set keeps the old bytes of a file handed to the restart")

        code, log = self.run_installer("/s", "/rollback", exe=self.exe)
        self.assertEqual(code, 0, log)
        self.assertIn(f"deferred {self.suite.windows_path}\\deepscan\\SDEng\\{protected} to the next restart", log)
        vdbwine.end_session(self.prefix)
        vdbwine.run_wine(self.prefix, ["wineboot", "-r"], timeout=120)
        vdbwine.end_session(self.prefix)
        self.assertEqual(self.engine_snapshot(), old)

    def test_a_rollback_whose_kept_file_is_held_hands_it_to_the_restart(self):
        old = self.reset_to_old()
        code, log = self.install()
        self.assertEqual(code, 0, log)
        changed = next(rel for rel in new_files() if rel in old and new_files()[rel] != old[rel])
        kept = self.staging.joinpath("previous", *changed.split("\\"))
        deepscan = self.suite.windows_path + "\\deepscan\\"
        target = deepscan + "SDEng\\" + changed
        with self.hold("hold-file", win(kept)):
            code, log = self.run_installer("/s", "/rollback", "/rebootcode", exe=self.exe)
            # Wine hands Linux only the low byte of an exit code; the log has all of it.
            self.assertEqual(code, 3010 & 0xFF, log)
            self.assertTrue(log.rstrip().endswith("exit 3010"), log)
            self.assertIn(f"handed {target} to the next restart", log)
            snapshot = self.engine_snapshot()
            self.assertEqual(snapshot.pop(changed), new_files()[changed], "until the restart")
            self.assertEqual(snapshot, {k: v for k, v in old.items() if k != changed}, log)
            pending = vdbwine.run_wine(self.prefix, ["reg", "query", SESSION_MANAGER, "/v",
                                                     "PendingFileRenameOperations"],
                                       capture_output=True, text=True).stdout.lower()
            source = deepscan + STAGING + "\\previous\\" + changed
            self.assertIn(f"\\??\\{source}".lower(), pending)
            self.assertIn(f"!\\??\\{target}".lower(), pending)
        # The restart carries the rename out; the next start then keeps the rolled-back release.
        vdbwine.end_session(self.prefix)
        vdbwine.run_wine(self.prefix, ["wineboot", "-r"], timeout=120)
        vdbwine.end_session(self.prefix)
        self.assertEqual(self.engine_snapshot(), old)
        code, log = self.install(source=self.work / "absent.exe")
        self.assertEqual(code, 123, log)
        self.assertIn("previous set kept in", log)
        self.assertFalse((self.staging / "outgoing").exists())
        self.assertFalse((self.staging / "retired").exists())
        self.assertEqual(kept.read_bytes(), new_files()[changed], "the rolled-back release is the previous set")
        self.assertEqual(self.engine_snapshot(), old)

    def test_the_staged_files_and_the_journal_reach_the_disk_before_the_renames(self):
        if subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True).returncode != 0:
            self.skipTest("strace cannot trace here (no ptrace)")
        self.reset_to_old()
        vdbwine.end_session(self.prefix)
        server_trace, client_trace = self.work / "server.trace", self.work / "client.trace"
        calls = "trace=fsync,fdatasync,rename,renameat,renameat2"
        server = subprocess.Popen(["strace", "-f", "-y", "-ttt", "-qq", "-o", str(server_trace), "-e", calls,
                                   "wineserver", "-f", "-p1"], env=self.env(), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            log = self.work / "traced.log"
            client = subprocess.run(["strace", "-f", "-y", "-ttt", "-qq", "-o", str(client_trace), "-e", calls,
                                     "wine", str(self.exe), "/s", "/src:" + win(self.payload), "/log:" + win(log)],
                                    env=self.env(), stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
            self.assertEqual(client.returncode, 0, log.read_text(encoding="utf-8", errors="replace"))
        finally:
            vdbwine.end_session(self.prefix)
            server.wait(60)
        events = []  # (time, call, text) in the order the calls were made, both processes
        for trace in (server_trace, client_trace):
            for line in trace.read_text(errors="replace").splitlines():
                found = re.match(r"(?:\d+ +)?(\d+\.\d+) (fsync|fdatasync|rename|renameat|renameat2)\((.*)", line)
                if found and "resumed>" not in line:
                    events.append((float(found.group(1)), found.group(2), found.group(3)))
        events.sort()

        def first(predicate, what):
            for index, (_, call, text) in enumerate(events):
                if predicate(call, text):
                    return index
            self.fail(f"no {what} in the traces")

        journal_renamed = first(lambda c, t: c.startswith("rename") and "journal.txt.tmp" in t, "journal rename")
        journal_flushed = first(lambda c, t: c.endswith("sync") and "journal.txt.tmp" in t, "journal flush")
        engine_renamed = first(lambda c, t: c.startswith("rename") and re.search(r'"[^"]*/SDEng/[^"]*", ', t),
                               "rename out of the engine folder")
        self.assertLess(journal_flushed, engine_renamed)
        self.assertLess(journal_renamed, engine_renamed)
        for relative, data in new_files().items():
            staged = f"{STAGING}/new/" + relative.replace("\\", "/")
            flushed = first(lambda c, t: c.endswith("sync") and staged + ">" in t, "flush of " + staged)
            self.assertLess(flushed, journal_renamed, staged)


if __name__ == "__main__":
    unittest.main()
