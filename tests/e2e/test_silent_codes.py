"""The silent run's failure codes through the real executable, each on a freshly provisioned
demo suite, each leaving the engine folder exactly as it was and no "SetupKilled" marker."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib
from pathlib import Path

import vdbsilent
from vdbsilent import SilentTestCase, vdbsuite, vdbwine, win

SUITE_SETUP_GUARD = r"Local\QTarvoSafeI18N"


def make_7z(folder: Path, out: Path, *options) -> bytes:
    subprocess.run(["7zz", "a", "-t7z", "-bd", "-bso0", "-bsp0", *options, str(out), *sorted(os.listdir(folder))],
                   cwd=folder, check=True)
    return out.read_bytes()


def rename_in_plain_header(archive: bytes, old: str, new: str) -> bytes:
    """Renames an item of an archive made with -mhc=off (same length), fixing both header CRCs:
    the way to get names that 7-Zip itself refuses to store."""
    data = bytearray(archive)
    offset, size = struct.unpack_from("<QQ", data, 12)
    start = 32 + offset
    header = bytes(data[start:start + size])
    needle, replacement = old.replace("\\", "/").encode("utf-16-le"), new.replace("\\", "/").encode("utf-16-le")
    assert needle in header, "item name not found"
    header = header.replace(needle, replacement)
    data[start:start + size] = header
    struct.pack_into("<I", data, 28, zlib.crc32(header))
    struct.pack_into("<I", data, 8, zlib.crc32(bytes(data[12:32])))
    return bytes(data)


class SilentCodesTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def setUp(self):
        super().setUp()
        self.engine_before = self.engine_snapshot()

    def assertNothingPlaced(self, log):
        self.assertEqual(self.engine_snapshot(), self.engine_before, log)
        self.assertNotIn("setup marker set", log)
        self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY) or {})
        self.assertEqual(self.work_folders(), [], "the work folder is cleaned up")

    def bad_archive_variant(self, key, build) -> Path:
        """A variant whose FILE 511 is the archive build(folder, scratch) returns (scripts/pack
        refuses to carry it, so it is put in afterwards)."""
        scratch = Path(tempfile.mkdtemp(dir=self.work))
        content = vdbsilent.write_tree(scratch / "content", vdbsilent.engine_files(seed=7))
        archive = scratch / f"{key}.7z"
        archive.write_bytes(build(content, scratch))
        return vdbsilent.edited_variant(key, vdbsilent.variant("to-edit", signer=None), 511, archive)

    def test_unpacking_failures_end_with_117(self):
        def corrupted(content, scratch):
            data = bytearray(make_7z(content, scratch / "c.7z", "-mx=0"))
            data[len(data) // 3] ^= 0xFF  # inside the stored signature data
            return bytes(data)

        def truncated(content, scratch):
            data = make_7z(content, scratch / "t.7z", "-mx=0")
            return data[: len(data) * 3 // 4]

        def encrypted(content, scratch):
            return make_7z(content, scratch / "e.7z", "-pSECRET", "-mx=0")

        def traversal(content, scratch):
            (content / "bd" / "zz").mkdir()
            (content / "bd" / "zz" / "evil.dll").write_bytes(b"outside the engine root")
            data = make_7z(content, scratch / "p.7z", "-mx=0", "-mhc=off")
            return rename_in_plain_header(data, r"bd\zz\evil.dll", r"bd\..\evil.dll")

        for name, build in (("corrupted", corrupted), ("truncated", truncated), ("encrypted", encrypted),
                            ("traversal", traversal)):
            with self.subTest(name):
                payload = self.bad_archive_variant(name, build)
                code, log = self.run_silent(payload)
                self.assertEqual(code, 117, log)
                self.assertIn("nothing placed: the unpacking ended with 117", log)
                self.assertNothingPlaced(log)
        self.assertFalse((self.engine / "evil.dll").exists())
        self.assertFalse((self.engine.parent / "evil.dll").exists())

    def test_source_codes(self):
        good = vdbsilent.payload_variant()
        stranger = vdbsilent.sign(good, self.work / "stranger.exe", signer="stranger")
        unsigned = vdbsilent.variant("unsigned", *vdbsilent.bd_payload(vdbsilent.content_folder()), signer=None)
        cases = (("missing source", self.work / "no-such-payload.exe", 123),
                 ("signed by a stranger", stranger, 122),
                 ("unsigned", unsigned, 122))
        for name, source, expected in cases:
            with self.subTest(name):
                code, log = self.run_silent(source, exe=self.suite_copy(good))
                self.assertEqual(code, expected, log)
                self.assertNothingPlaced(log)

    def test_pre_check_codes(self):
        payload = vdbsilent.payload_variant()
        with self.subTest("suite installer running: 120"):
            with self.hold_mutex(SUITE_SETUP_GUARD):
                code, log = self.run_silent(payload)
            self.assertEqual(code, 120, log)
            self.assertNothingPlaced(log)
        with self.subTest("Windows Server 2003: 107"):
            vdbwine.run_wine(self.prefix, ["reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/d", "win2k3", "/f"],
                             capture_output=True)
            code, log = self.run_silent(payload)
            vdbwine.run_wine(self.prefix, ["reg", "delete", r"HKCU\Software\Wine", "/v", "Version", "/f"],
                             capture_output=True)
            self.assertEqual(code, 107, log)
            self.assertNothingPlaced(log)
        with self.subTest("no display for the notifier: 108"):
            env = self.env()
            env.pop("DISPLAY", None)
            code, log = self.run_silent(payload, env=env)
            self.assertEqual(code, 108, log)
            self.assertIn("silent notifier cannot be created", log)
            self.assertNothingPlaced(log)

    def test_newer_installed_databases_end_with_115(self):
        vdbwine.end_session(self.prefix)
        update = self.engine / "bd" / "Plugins" / "update_BD.txt"
        update.write_bytes(vdbsuite.engine_update_text(vdbsilent.BD_TIME + 1))
        self.engine_before = self.engine_snapshot()
        code, log = self.run_silent(vdbsilent.payload_variant())
        self.assertEqual(code, 115, log)
        self.assertNothingPlaced(log)

    def test_missing_archive_library_ends_with_116(self):
        (self.suite.folder / "safemon" / "7z.dll").unlink()
        code, log = self.run_silent(vdbsilent.payload_variant())
        self.assertEqual(code, 116, log)
        self.assertNothingPlaced(log)

    def test_not_the_suites_copy_hands_over_with_121_or_fails_with_108(self):
        package = vdbsilent.write_tree(self.work / "handover", {r"VdbUpd.exe": b"the suite's copy to come"})
        handover = vdbsilent.variant("handover", *vdbsilent.bd_payload(vdbsilent.content_folder()),
                                     "--handover", package)
        code, log = self.run_installer("/s", "/src:" + win(handover), exe=handover)
        self.assertEqual(code, 121, log)
        self.assertEqual((self.suite.folder / "installer.exe" / "VdbUpd.exe").read_bytes(), b"the suite's copy to come")
        self.assertIn("guard released for the suite's copy", log)
        self.assertEqual(self.engine_snapshot(), self.engine_before)
        self.assertEqual(self.work_folders(), [])

        broken = self.work / "broken.7z"
        broken.write_bytes(b"not an archive" * 100)
        base = vdbsilent.variant("to-edit", signer=None)
        failing = vdbsilent.edited_variant("broken-handover", base, 507, broken)
        code, log = self.run_installer("/s", exe=failing)
        self.assertEqual(code, 108, log)
        self.assertEqual(self.engine_snapshot(), self.engine_before)


class SilentDriveCodesTest(SilentTestCase):
    """Suites on drives this test gives the prefix."""

    def setUp(self):
        super(SilentTestCase, self).setUp()  # the suite is provisioned by each test, on its drive

    def test_network_drive_ends_with_112(self):
        target = self.work / "network"
        target.mkdir()
        self.provision_on("n", target, "network")
        code, log = self.run_silent(vdbsilent.payload_variant())
        self.assertEqual(code, 112, log)
        self.assertFalse(self.engine.exists())

    def test_nearly_full_drive_ends_with_111(self):
        self.provision_on_nearly_full_drive()
        code, log = self.run_silent(vdbsilent.payload_variant())
        self.assertEqual(code, 111, log)
        self.assertFalse(self.engine.exists())

    def test_read_only_suite_folder_ends_with_109(self):
        target = self.work / "readonly"
        target.mkdir()
        self.provision_on("r", target, "hd")
        self.suite_copy(vdbsilent.payload_variant())
        folder = str(self.suite.folder)
        if not (self.mount("--bind", folder, folder) and self.mount("-o", "remount,bind,ro", folder)):
            self.skipTest("no read-only bind mount can be made here")
        self.addCleanup(subprocess.run, ["umount", "-l", folder], capture_output=True)
        code, log = self.run_silent(vdbsilent.payload_variant(), exe=self.suite.folder / "VdbUpd.exe")
        self.assertEqual(code, 109, log)
        self.assertFalse(self.engine.exists())


if __name__ == "__main__":
    unittest.main()
