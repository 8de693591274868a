"""The release tool (scripts/pack): signed output verified before it is written, the same bytes
for the same inputs wherever they lie and whatever their file times, --inspect of what an
installer holds, and a damaged release refused by the installer's own check."""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

import vdbsilent
from vdbsilent import SilentTestCase, vdbsuite
from vdbtest import INSTALLER, SOURCE_DIR, WineTestCase

PACK = SOURCE_DIR / "scripts" / "pack"
BD_TIME = vdbsilent.BD_TIME


def inspect(exe: Path):
    """(exit code, report) of scripts/pack --inspect EXE --json."""
    result = subprocess.run([sys.executable, str(PACK), "--inspect", str(exe), "--json"], capture_output=True,
                            text=True, timeout=120)
    return result.returncode, json.loads(result.stdout)


def archive_files(report: dict, resource_id=511) -> dict:
    archive = next(a for a in report["archives"] if a["id"] == resource_id)
    return {item["path"]: (item["size"], item["crc"]) for item in archive["items"] if not item["folder"]}


def expected_files(files: dict) -> dict:
    return {path: (len(data), f"{zlib.crc32(data):08x}" if data else None) for path, data in files.items()}


class PackTest(WineTestCase):
    def release_folder(self, name, files) -> Path:
        """files written below a temporary folder of its own (named after name)."""
        return vdbsilent.write_tree(Path(tempfile.mkdtemp(prefix=f"{name}.", dir=self.work)) / "release", files)

    def run_pack(self, out: Path, *args) -> subprocess.CompletedProcess:
        return subprocess.run([sys.executable, str(PACK), "-o", str(out), *map(str, args)], env=self.env(),
                              capture_output=True, text=True, timeout=600)

    def signed_pack(self, name, folder, *args) -> Path:
        return self.pack(name, "--trust-test-signer", "--bd", folder, "--bd-time", BD_TIME,
                         *vdbsilent.signing_options(), *args)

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
        self.assertEqual(manifest["times"], {"bd": BD_TIME, "avira": 0})
        self.assertEqual(manifest["dictionary"], 256 << 10)
        self.assertEqual({i["path"]: (i["size"], i["sha256"]) for i in manifest["payload"]["511"]["items"]},
                         {p: (len(d), hashlib.sha256(d).hexdigest()) for p, d in files.items()})
        manifest["output"]["name"] = "two.exe"
        self.assertEqual(manifest, json.loads(Path(f"{two}.manifest.json").read_text()))
        code, report = inspect(one)
        self.assertEqual(code, 0, report)
        self.assertEqual(report["pe"], {"time_stamp": BD_TIME, "checksum": report["pe"]["checksum"],
                                        "checksum_matches": True})

    def test_inspect_shows_what_a_fresh_pack_holds(self):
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

        text = subprocess.run([sys.executable, str(PACK), "--inspect", str(exe)], capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(text.returncode, 0, text.stderr)
        for path in files:
            self.assertIn(path, text.stdout)

        code, shipped = inspect(INSTALLER)
        self.assertEqual(code, 0, shipped)
        self.assertEqual((shipped["signature"]["state"], shipped["trusts_test_signer"], shipped["changed_settings"]),
                         ("unsigned", False, []))
        self.assertEqual(archive_files(shipped), {})

    def test_a_signing_failure_leaves_no_output(self):
        signer = Path(vdbsilent.signing_options()[1]).parent
        stranger = Path(vdbsilent.signing_options("stranger")[1]).parent
        password = "release key password 7"
        (self.work / "password").write_text(password + "\n")
        locked_key = self.work / "locked-key.pem"
        subprocess.run(["openssl", "pkey", "-in", str(signer / "key.pem"), "-aes256", "-passout",
                        f"file:{self.work / 'password'}", "-out", str(locked_key)], check=True)
        folder = self.release_folder("content", vdbsilent.engine_files(seed=8, big=4096))
        cases = (("the key does not belong to the certificate", stranger / "cert.pem", signer / "key.pem", None),
                 ("a locked key without its password", signer / "cert.pem", locked_key, None),
                 ("a wrong password", signer / "cert.pem", locked_key, self.work / "wrong"),
                 ("a locked key with its password", signer / "cert.pem", locked_key, self.work / "password"))
        (self.work / "wrong").write_text("not it\n")
        for name, cert, key, pass_file in cases:
            with self.subTest(name):
                out = self.work / "release.exe"
                out.write_bytes(b"an older release")  # must not pass for the new one
                args = ["--bd", folder, "--sign-cert", cert, "--sign-key", key]
                result = self.run_pack(out, *args, *(["--sign-pass-file", pass_file] if pass_file else []))
                self.assertNotIn(password, result.stdout + result.stderr)
                manifest = Path(f"{out}.manifest.json")
                if pass_file == self.work / "password":
                    self.assertEqual(result.returncode, 0, result.stderr)
                    code, report = inspect(out)
                    self.assertEqual((code, report["signature"]["state"], report["signature"]["thumbprint"]),
                                     (0, "intact", vdbsuite.signer_thumbprint()))
                    self.assertTrue(manifest.exists())
                else:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertFalse(out.exists(), result.stderr)
                    self.assertFalse(manifest.exists())
                    self.assertEqual(list(self.work.glob(".release.exe*")), [])


class DamagedReleaseTest(SilentTestCase):
    suite_options = {"installed_bd_time": 1400000000}

    def test_a_changed_byte_breaks_the_signature_and_the_installer_refuses_it(self):
        files = vdbsilent.engine_files(seed=9)
        good = self.pack("good.exe", "--trust-test-signer", "--bd", vdbsilent.write_tree(self.work / "content", files),
                         "--bd-time", BD_TIME, *vdbsilent.signing_options())
        data = bytearray(good.read_bytes())
        data[len(data) // 2] ^= 0x01  # inside the packed archive
        damaged = self.work / "damaged.exe"
        damaged.write_bytes(data)

        code, report = inspect(damaged)
        self.assertEqual(code, 1, report)
        self.assertEqual(report["signature"]["state"], "broken", report["signature"])
        self.assertIn("MISMATCH", report["signature"]["detail"])
        self.assertTrue(any("signature broken" in problem for problem in report["damage"]), report["damage"])

        before = self.engine_snapshot()
        copy = self.suite_copy(good)
        code, log = self.run_silent(damaged, exe=copy)
        self.assertEqual(code, 122, log)
        self.assertEqual(self.engine_snapshot(), before, "nothing placed from the damaged release")
        code, log = self.run_silent(good, exe=copy)
        self.assertEqual(code, 0, log)
        self.assertPlaced(files)
