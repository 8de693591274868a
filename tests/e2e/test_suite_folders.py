"""The codes of CheckFolderUsable on drives this test gives the prefix: a network drive, a
CD-ROM and a RAM disk (112), a nearly full drive (111), a read-only folder and a folder that
cannot be created (108). The worker that calls the check in the real program comes later, so
a test program of the unit tests, linked with the product's code, runs the cases under Wine."""
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from vdbtest import BIN_DIR, WineTestCase

import vdbsuite  # noqa: E402 (found through the path vdbtest sets)


class FolderChecks(WineTestCase):
    def mount_small_drive(self) -> Path:
        """A 1 MiB tmpfs (root only); None where mounting is not allowed."""
        mount_point = Path(tempfile.mkdtemp(dir=self.work))
        if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", str(mount_point)],
                                               capture_output=True).returncode != 0:
            return None
        self.addCleanup(subprocess.run, ["umount", "-l", str(mount_point)], capture_output=True)
        return mount_point

    def test_codes_on_prepared_drives(self):
        cases = {r"C:\vdb work\usable": 0}
        for letter, kind in (("n", "network"), ("d", "cdrom"), ("r", "ramdisk")):
            target = self.work / f"drive_{letter}"
            target.mkdir()
            vdbsuite.set_wine_drive(self.prefix, letter, target, kind)
            cases[f"{letter.upper()}:\\vdb\\work"] = 112
        small = self.mount_small_drive()
        if small:
            vdbsuite.set_wine_drive(self.prefix, "s", small, "hd")
            cases[r"S:\vdb\work"] = 111
        # /proc takes no new files or folders, not even from root.
        cases[r"Z:\proc\1"] = 108
        cases[r"Z:\proc\vdb\work"] = 108
        spec = ";".join(f"{path}={code}" for path, code in cases.items())
        result = subprocess.run(["wine", str(BIN_DIR / "unit_config.exe"), "--gtest_filter=PreparedDrives.*"],
                                env=self.env(VDB_FOLDER_CHECK_CASES=spec), capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("[  PASSED  ] 1 test", result.stdout)
        if not small:
            self.skipTest("no tmpfs could be mounted here: the full-drive case (111) was not run")


if __name__ == "__main__":
    unittest.main()
