"""Engine files in use during a silent run: a running program and a loaded module are renamed
into the previous set and replaced at once; a file held open without sharing, a protected module and the
suite's main program name are staged and swapped in at the next restart (found under this
Wine: delayed renames are kept in PendingFileRenameOperations and carried out when the next
Wine session starts, so the pending state is checked while the holders keep the session)."""
import contextlib
import random
import subprocess
import unittest

import vdbsilent
from vdbsilent import SilentTestCase, vdbwine, win
from vdbtest import BIN_DIR

SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


class SilentInUseTest(SilentTestCase):
    @contextlib.contextmanager
    def holders(self, *commands):
        """Starts each wintool command (a list, the program first) and waits for "held"."""
        vdbwine.start_server(self.prefix)
        started = []
        try:
            for argv in commands:
                process = subprocess.Popen(["wine", *map(str, argv)], env=self.env(), stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, text=True)
                started.append(process)
                self.assertEqual(process.stdout.readline().strip(), "held", argv)
            yield
        finally:
            for process in started:
                process.kill()
                process.wait()
                process.stdout.close()

    def pending_renames(self) -> str:
        result = vdbwine.run_wine(self.prefix, ["reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations"],
                                  capture_output=True, text=True)
        return result.stdout.lower()

    def test_files_in_use_are_moved_aside_or_swapped_at_the_restart(self):
        rng = random.Random(11)
        replacements = {r"bd\bdupdate.exe": rng.randbytes(30000), r"bd\safemon.dll": rng.randbytes(20000),
                        r"bd\VaRazaVadi.exe": rng.randbytes(10000)}
        files = {**vdbsilent.engine_files(), **replacements}
        payload = vdbsilent.payload_variant("in-use", files)

        old_module = (self.suite.folder / "safemon" / "7z.dll").read_bytes()
        old = {r"bd\vdbup.dll": old_module, r"bd\bdupdate.exe": (BIN_DIR / "wintool.exe").read_bytes(),
               r"bd\Plugins\emalware.002": b"old signatures", r"bd\safemon.dll": old_module,
               r"bd\VaRazaVadi.exe": b"old main program name"}
        vdbsilent.write_tree(self.engine, old)
        at = {relative: self.engine.joinpath(*relative.split("\\")) for relative in old}
        hold = 180000
        with self.holders([at[r"bd\bdupdate.exe"], "hold-mutex", r"Local\vdb-running-engine-program", hold],
                          [BIN_DIR / "wintool.exe", "hold-module", win(at[r"bd\vdbup.dll"]), hold],
                          [BIN_DIR / "wintool.exe", "hold-module", win(at[r"bd\safemon.dll"]), hold],
                          [BIN_DIR / "wintool.exe", "hold-file", win(at[r"bd\Plugins\emalware.002"]), hold],
                          [BIN_DIR / "wintool.exe", "hold-file", win(at[r"bd\VaRazaVadi.exe"]), hold]):
            code, log = self.run_silent(payload, "/show")
            self.assertEqual(code, 0, log)

            moved_aside = (r"bd\vdbup.dll", r"bd\bdupdate.exe")
            deferred = (r"bd\Plugins\emalware.002", r"bd\safemon.dll", r"bd\VaRazaVadi.exe")
            for relative in moved_aside:
                self.assertEqual(at[relative].read_bytes(), files[relative], relative)
                self.assertIn(f"placed {self.suite.windows_path}\\deepscan\\SDEng\\{relative}\n", log)
            for relative in deferred:
                self.assertEqual(at[relative].read_bytes(), old[relative], "stays until the restart: " + relative)
                self.assertIn(f"deferred {self.suite.windows_path}\\deepscan\\SDEng\\{relative} to the next restart",
                              log)
            # The old images, renamed into the previous set, still run from there.
            previous = self.engine.parent / "Tarvo_installer_staging" / "previous"
            for relative in moved_aside:
                self.assertEqual(previous.joinpath(*relative.split("\\")).read_bytes(), old[relative], relative)
            pending = self.pending_renames()
            for relative in deferred:
                target = f"{self.suite.windows_path}\\deepscan\\SDEng\\{relative}".lower()
                self.assertIn("!\\??\\" + target, pending, relative)
            self.assertIn("finish: main program swapped at the next restart, not started", log)
            untouched = {k: v for k, v in files.items() if k not in deferred}
            self.assertPlaced(untouched)

        self.assertEqual(self.suite.events("main", "start"), [], "mainProgramReplaced keeps the suite closed")
        # The restart: a new Wine session carries the delayed renames out.
        vdbwine.end_session(self.prefix)
        vdbwine.run_wine(self.prefix, ["wineboot", "-r"], timeout=120)
        vdbwine.end_session(self.prefix)
        self.assertPlaced(files)
        leftovers = sorted(p.name for p in self.engine.rglob("Tar*.tmp"))
        self.assertEqual(leftovers, [], "staged copies and old files are gone after the restart")


if __name__ == "__main__":
    unittest.main()
