"""The release tool (scripts/pack): signed output verified before it is written, the same bytes
for the same inputs wherever they lie and whatever their file times, the release identity in
the version resource, the refusal of a release no installer could use (before any Wine step),
--inspect's verdict for a release pipeline, the manifest against --inspect --json, and a
damaged release refused by the installer's own check."""
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

import vdbsilent
from vdbsilent import SilentTestCase, vdbsuite
from vdbtest import BIN_DIR, INSTALLER, SOURCE_DIR, WORK_ROOT, WineTestCase

import vdbarchive  # noqa: E402 (found through the path vdbtest sets)
import vdbchecks  # noqa: E402
import vdbinspect  # noqa: E402

PACK = SOURCE_DIR / "scripts" / "pack"
BD_TIME = vdbsilent.BD_TIME


def run_pack(*args, env=None) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(PACK), *map(str, args)], capture_output=True, text=True, timeout=600,
                          env=env or {k: v for k, v in os.environ.items() if k != "WINEPREFIX"})


def inspect(exe: Path):
    """(exit code, report) of scripts/pack --inspect EXE --json."""
    result = run_pack("--inspect", exe, "--json")
    return result.returncode, json.loads(result.stdout)


def archive_files(report: dict, resource_id=511) -> dict:
    archive = next(a for a in report["archives"] if a["id"] == resource_id)
    return {item["path"]: (item["size"], item["crc32"], item["sha256"]) for item in archive["items"]}


def expected_files(files: dict) -> dict:
    return {path: (len(data), f"{zlib.crc32(data):08x}", hashlib.sha256(data).hexdigest())
            for path, data in files.items()}


class PackTest(WineTestCase):
    def release_folder(self, name, files) -> Path:
        """files written below a temporary folder of its own (named after name)."""
        return vdbsilent.write_tree(Path(tempfile.mkdtemp(prefix=f"{name}.", dir=self.work)) / "release", files)

    def run_pack(self, out: Path, *args) -> subprocess.CompletedProcess:
        return run_pack("-o", out, *args, env=self.env())

    def signed_pack(self, name, folder, *args) -> Path:
        return self.pack(name, "--trust-test-signer", *vdbsilent.bd_payload(folder), *vdbsilent.signing_options(),
                         *args)

    def test_the_same_inputs_give_the_same_bytes(self):
        files = vdbsilent.engine_files(seed=5)
        first = self.release_folder("first", files)
        # The same files written in the other order, with other permissions, somewhere else.
        second = self.release_folder("second", dict(reversed(list(files.items()))))
        for path in second.rglob("*"):
            path.chmod(0o700 if path.is_dir() else 0o600)
        one = self.signed_pack("one.exe", first)
        two = self.signed_pack("two.exe", second)
        self.assertEqual(one.read_bytes(), two.read_bytes(), "packs of one folder in two places differ")
        later = time.time() + 86400
        for path in first.rglob("*"):
            os.utime(path, (later, later))
        touched = self.signed_pack("touched.exe", first)
        self.assertEqual(one.read_bytes(), touched.read_bytes(), "touching the input files changed the output")

        manifest = json.loads(Path(f"{one}.manifest.json").read_text())
        self.assertEqual(manifest["output"]["sha256"], hashlib.sha256(one.read_bytes()).hexdigest())
        self.assertEqual((manifest["release"], manifest["times"]), (BD_TIME, {"bd": BD_TIME, "avira": 0}))
        self.assertEqual(manifest["dictionary"], 256 << 10)
        self.assertEqual(archive_files(manifest), expected_files(files))
        self.assertEqual([(a["id"], a["placeholder"]) for a in manifest["archives"]],
                         [(511, False), (513, True), (507, True)])
        self.assertEqual(manifest["signer"]["thumbprint"], vdbsuite.signer_thumbprint())
        self.assertRegex(manifest["tool_commit"], "^([0-9a-f]{40}|unknown)$")
        manifest["output"]["name"] = "two.exe"
        self.assertEqual(manifest, json.loads(Path(f"{two}.manifest.json").read_text()))

        # The manifest says what --inspect --json says of the same file, field for field.
        code, report = inspect(one)
        self.assertEqual(code, 0, report["verdict"])
        manifest["output"]["name"] = "one.exe"
        self.assertEqual({field: manifest[field] for field in vdbinspect.SHARED_FIELDS}, vdbinspect.shared(report))
        # The release identity is the image's time stamp and its version resource's.
        self.assertEqual(report["pe"], {"time_stamp": BD_TIME, "checksum": report["pe"]["checksum"],
                                        "checksum_matches": True})
        version = f"1.0.{BD_TIME >> 16}.{BD_TIME & 0xFFFF}"
        self.assertEqual(report["version"], {"file_version": version, "product_version": version,
                                             "ProductVersion": str(BD_TIME), "ReleaseId": str(BD_TIME)})

    def test_inspect_shows_what_a_fresh_pack_holds_and_its_verdict(self):
        files = vdbsilent.engine_files(seed=6)
        exe = self.signed_pack("inspected.exe", self.release_folder("content", files), "--set", "default.channel=beta")
        code, report = inspect(exe)
        self.assertEqual(code, 0, report)
        self.assertEqual(archive_files(report), expected_files(files))
        self.assertEqual(report["times"], {"bd": BD_TIME, "avira": 0})
        self.assertIn("en", report["languages"])
        self.assertEqual({(c["section"], c["key"], c["value"]) for c in report["changed_settings"]},
                         {("default", "channel", "beta"),
                          ("default", "maker_cert_sha256", vdbsuite.signer_thumbprint())})
        self.assertEqual(report["signature"]["state"], "intact", report["signature"])
        self.assertEqual(report["signature"]["thumbprint"], vdbsuite.signer_thumbprint())
        self.assertIn("Tarvo Halvex test signer", report["signature"]["subject"])
        self.assertTrue(report["trusts_test_signer"])
        self.assertTrue(report["trusts_its_signer"])
        self.assertEqual(report["damage"], [])

        text = run_pack("--inspect", exe)
        self.assertEqual(text.returncode, 0, text.stderr)
        for shown in (*files, f"release: {BD_TIME}", "FILE 513 (avira): 32 bytes, a placeholder, not unpacked",
                      "verdict: accepted"):
            self.assertIn(shown, text.stdout)

        # Intact but refused by every suite: exit 2, naming what would make it accepted.
        unsigned = self.pack("unsigned.exe", "--trust-test-signer", *vdbsilent.bd_payload(
            self.release_folder("content", files)))
        stranger = vdbsilent.sign(unsigned, self.work / "stranger.exe", signer="stranger")
        stranger_thumbprint = inspect(stranger)[1]["signature"]["thumbprint"]
        for name, release, reason in (("unsigned", unsigned, "it is not signed"),
                                      ("signer not pinned", stranger, f"maker_cert_sha256={stranger_thumbprint}")):
            with self.subTest(name):
                code, report = inspect(release)
                self.assertEqual(code, 2, report["verdict"])
                self.assertIn(reason, report["verdict"]["text"])
        code, shipped = inspect(INSTALLER)
        self.assertEqual(code, 2, shipped["verdict"])
        self.assertEqual((shipped["signature"]["state"], shipped["trusts_test_signer"], shipped["changed_settings"]),
                         ("unsigned", False, []))
        self.assertEqual([a["placeholder"] for a in shipped["archives"]], [True, True, True])

    def test_a_signing_failure_leaves_no_output(self):
        signer = Path(vdbsilent.signing_options()[1]).parent
        stranger = Path(vdbsilent.signing_options("stranger")[1]).parent
        password = "release key password 7"
        (self.work / "password").write_text(password + "\n")
        locked_key = self.work / "locked-key.pem"
        subprocess.run(["openssl", "pkey", "-in", str(signer / "key.pem"), "-aes256", "-passout",
                        f"file:{self.work / 'password'}", "-out", str(locked_key)], check=True)
        folder = self.release_folder("content", vdbsilent.engine_files(seed=8))
        cases = (("the key does not belong to the certificate", stranger / "cert.pem", signer / "key.pem", None),
                 ("a locked key without its password", signer / "cert.pem", locked_key, None),
                 ("a wrong password", signer / "cert.pem", locked_key, self.work / "wrong"),
                 ("a locked key with its password", signer / "cert.pem", locked_key, self.work / "password"))
        (self.work / "wrong").write_text("not it\n")
        for name, cert, key, pass_file in cases:
            with self.subTest(name):
                out = self.work / "release.exe"
                out.write_bytes(b"an older release")  # must not pass for the new one
                args = [*vdbsilent.bd_payload(folder), "--sign-cert", cert, "--sign-key", key]
                result = self.run_pack(out, *args, *(["--sign-pass-file", pass_file] if pass_file else []))
                self.assertNotIn(password, result.stdout + result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                manifest = Path(f"{out}.manifest.json")
                if pass_file == self.work / "password":
                    self.assertEqual(result.returncode, 0, result.stderr)
                    code, report = inspect(out)
                    self.assertEqual((report["signature"]["state"], report["signature"]["thumbprint"]),
                                     ("intact", vdbsuite.signer_thumbprint()))
                    self.assertEqual(code, 2, "signed, but its pins do not trust the test signer")
                    self.assertTrue(manifest.exists())
                else:
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertFalse(out.exists(), result.stderr)
                    self.assertFalse(manifest.exists())
                    self.assertEqual(list(self.work.glob(".release.exe*")), [])


def write_7z(folder: Path, out: Path, *options) -> Path:
    subprocess.run(["7zz", "a", "-t7z", "-bd", "-bso0", "-bsp0", "-mx=0", *options, str(out),
                    *sorted(os.listdir(folder))], cwd=folder, check=True)
    return out


def update_text(time_line: bytes) -> bytes:
    return b"2016-03-09\r\n11223344\r\n" + time_line + b"\r\n7.1\r\n"


class RefusedInputTest(unittest.TestCase):
    """Releases no installer could use, refused before any Wine step with one line and exit 1,
    leaving neither the output nor its manifest (an older one is removed)."""

    @classmethod
    def setUpClass(cls):
        WORK_ROOT.mkdir(parents=True, exist_ok=True)
        cls.work = Path(tempfile.mkdtemp(prefix="refused-inputs.", dir=WORK_ROOT))
        w = cls.work
        cls.content = vdbsilent.write_tree(w / "content", vdbsilent.engine_files(seed=11))
        vdbsilent.write_tree(w / "small", {r"bd\Plugins\update_BD.txt": update_text(b"Update time GMT: 1457480645")})
        rng = random.Random(11)
        vdbsilent.write_tree(w / "avira", {r"savapi\vbase000.vdf": rng.randbytes(1_200_000),
                                           r"savapi\update_AVIRA.txt": update_text(b"Update time GMT: 1700000000")})
        (w / "random.7z").write_bytes(rng.randbytes(1_300_000))
        write_7z(cls.content, w / "encrypted.7z", "-pSECRET")
        damaged = bytearray(write_7z(cls.content, w / "good.7z").read_bytes())
        damaged[len(damaged) // 3] ^= 0xFF  # inside the stored signature data
        (w / "damaged.7z").write_bytes(damaged)
        (w / "not-a-program.exe").write_bytes(b"MZ but nothing more")
        (w / "a-file").write_bytes(b"not a folder")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_each_bad_input_is_refused_with_its_reason(self):
        w, good = self.work, ["--bd", self.content, "--bd-time", BD_TIME]
        cases = (
            # name, arguments, what the message says
            ("payload under 1 MiB", ["--bd", w / "small", "--bd-time", BD_TIME], "only above 1 MiB (1,048,576 bytes)"),
            ("negative time", ["--bd", self.content, "--bd-time", "-5"], "a database time is 1 to 4294967295"),
            ("time beyond a DWORD", ["--bd", self.content, "--bd-time", "99999999999"], "1 to 4294967295 seconds"),
            ("time not a number", ["--bd", self.content, "--bd-time", "soon"], "1 to 4294967295 seconds"),
            ("--bd without its time", ["--bd", self.content], "--bd needs --bd-time SECONDS"),
            ("--avira without its time", [*good, "--avira", w / "avira"], "--avira needs --avira-time SECONDS"),
            ("time other than the update file's", ["--bd", self.content, "--bd-time", BD_TIME + 1],
             f"differs from the time {BD_TIME} of the archive's bd\\Plugins\\update_BD.txt"),
            ("avira time other than its update file's", [*good, "--avira", w / "avira", "--avira-time", "1700000001"],
             "differs from the time 1700000000 of the archive's savapi\\update_AVIRA.txt"),
            ("random bytes as .7z", ["--bd", w / "random.7z", "--bd-time", BD_TIME], "fails 7-Zip's test"),
            ("encrypted .7z", ["--bd", w / "encrypted.7z", "--bd-time", BD_TIME], "fails 7-Zip's test"),
            ("damaged .7z", ["--bd", w / "damaged.7z", "--bd-time", BD_TIME], "fails 7-Zip's test"),
            ("damaged hand-over package", [*good, "--handover", w / "damaged.7z"], "--handover: the archive fails"),
            ("level 99", [*good, "--level", "99"], "--level 99: the 7z compression level is 0 (store) to 9"),
            ("dictionary too small", [*good, "--dictionary", "1k"], "LZMA2 takes 4k to 1536m"),
            ("missing --from", [*good, "--from", w / "no-such.exe"], "no such file"),
            ("--from not a program", [*good, "--from", w / "not-a-program.exe"], "not a 32-bit Windows program"),
            ("--from a folder", [*good, "--from", w], "not a file"),
            ("missing payload", ["--bd", w / "no-such", "--bd-time", BD_TIME], "no such folder or file"),
            ("texts that are not text", [*good, "--texts", w / "random.7z"], "neither UTF-8 nor UTF-16 text"),
            ("output folder cannot be made", [*good, "-o", w / "a-file" / "release.exe"], "cannot be made"),
        )
        for name, args, message in cases:
            with self.subTest(name):
                out = w / "release.exe"
                if "-o" in args:
                    out = args[args.index("-o") + 1]
                    args = args[:args.index("-o")]
                else:
                    out.write_bytes(b"an older release")  # must not pass for the new one
                    Path(f"{out}.manifest.json").write_text("{}")
                result = run_pack("-o", out, *args)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                self.assertFalse(out.exists())
                self.assertFalse(Path(f"{out}.manifest.json").exists())
                self.assertEqual(list(w.glob(".release.exe*")), [])

    def test_the_update_file_is_read_as_the_installer_reads_it(self):
        padding = b"x" * 300
        cases = (
            # name, update file, what pack does with --bd-time 1457480645
            ("no blank after the colon, LF end", b"Update time GMT:1457480645\n", "accepted"),
            ("a trailing blank and tab", b"Update time GMT: \t1457480645 \r\n", "accepted"),
            ("a leading zero differs as text", b"Update time GMT: 01457480645", "refused"),
            ("beyond the 256 bytes read", b"x" * 300 + b"Update time GMT: 1", "noted"),
            ("after a zero byte", b"\0Update time GMT: 1", "noted"),
        )
        rng = random.Random(12)
        for index, (name, text, expected) in enumerate(cases):
            with self.subTest(name):
                folder = vdbsilent.write_tree(self.work / f"rule{index}", {
                    r"bd\Plugins\emalware.000": rng.randbytes(1_100_000), r"BD\plugins\UPDATE_bd.TXT": text})
                archive = write_7z(folder, self.work / f"rule{index}.7z")
                try:
                    notes = vdbchecks.archive("--bd", 511, archive, BD_TIME, False)
                    outcome = "noted" if notes else "accepted"
                except vdbchecks.Refusal:
                    outcome = "refused"
                self.assertEqual(outcome, expected)

    def test_help_and_inspect_need_no_release(self):
        help_text = run_pack("--help")
        self.assertEqual(help_text.returncode, 0)
        for shown in ("the release to write", "the built program to copy", "the first engine's databases",
                      "seconds since 1970-01-01 UTC (1 to 4294967295)", "changes one key of FILE 502",
                      "replaces the configuration and texts", "the hand-over package", "pins the test signer",
                      "(default: 256k)", "examples:", "exit codes of pack:", "exit codes of --inspect:",
                      "--allow-time-mismatch"):
            self.assertIn(shown, " ".join(help_text.stdout.split()))  # as wrapped to the terminal
        unreadable = run_pack("-o", self.work / "kept.exe", "--level", "high")
        self.assertEqual((unreadable.returncode, len(unreadable.stderr.splitlines())), (3, 1), unreadable.stderr)

        data = INSTALLER.read_bytes()
        (self.work / "truncated.exe").write_bytes(data[:len(data) // 2])
        (self.work / "empty.exe").write_bytes(b"")
        cases = (("truncated", self.work / "truncated.exe", "is truncated"),
                 ("not a program", self.work / "random.7z", "is not a 32-bit Windows program"),
                 ("empty", self.work / "empty.exe", "is empty"),
                 ("a program that is no installer", BIN_DIR / "resedit.exe", "is not an installer"),
                 ("a folder", self.work, "a folder, not an installer"),
                 ("missing", self.work / "no-such.exe", "no such file"))
        for name, path, message in cases:
            with self.subTest(name):
                result = run_pack("--inspect", path)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stdout + result.stderr)
                self.assertEqual(result.stdout.count(message) + result.stderr.count(message), 1)
                self.assertNotIn("Traceback", result.stderr)
        # A reader that stops early leaves the verdict's exit code, not a traceback.
        piped = subprocess.run(["bash", "-c", f'"{sys.executable}" "{PACK}" --inspect "{INSTALLER}" | head -1;'
                                              ' exit ${PIPESTATUS[0]}'], capture_output=True, text=True, timeout=120)
        self.assertEqual((piped.returncode, piped.stderr), (2, ""))


class DamagedReleaseTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def test_a_changed_byte_breaks_the_signature_and_the_installer_refuses_it(self):
        files = vdbsilent.engine_files(seed=9)
        good = self.pack("good.exe", "--trust-test-signer",
                         *vdbsilent.bd_payload(vdbsilent.write_tree(self.work / "content", files)),
                         *vdbsilent.signing_options())
        data = bytearray(good.read_bytes())
        data[len(data) // 2] ^= 0x01  # inside the packed archive
        damaged = self.work / "damaged.exe"
        damaged.write_bytes(data)

        code, report = inspect(damaged)
        self.assertEqual(code, 1, report)
        self.assertEqual(report["signature"]["state"], "broken", report["signature"])
        self.assertIn("MISMATCH", report["signature"]["detail"])
        self.assertTrue(any("signature broken" in problem for problem in report["damage"]), report["damage"])
        self.assertTrue(report["verdict"]["text"].startswith("damaged: "), report["verdict"])

        before = self.engine_snapshot()
        copy = self.suite_copy(good)
        code, log = self.run_silent(damaged, exe=copy)
        self.assertEqual(code, 122, log)
        self.assertEqual(self.engine_snapshot(), before, "nothing placed from the damaged release")
        code, log = self.run_silent(good, exe=copy)
        self.assertEqual(code, 0, log)
        self.assertPlaced(files)


if __name__ == "__main__":
    unittest.main()
