#!/usr/bin/env python3
"""Authenticode signing with osslsigncode, checked before the signed file is put in place, and
the reading of an embedded signature (signer's subject and SHA-256 thumbprint, digest intact).
Used by scripts/pack and scripts/test-signer, so releases and test files are signed one way.

  vdbsign.py sign --cert CERT --key KEY [--pass-file F] [--timestamp-url URL] [--name TEXT]
                  [--url URL] [--time SECONDS] IN OUT

The key's password, when there is one, is read by osslsigncode from the pass file itself
(-readpass): it never appears on a command line, in an environment or in any output.
"""
import argparse
import base64
import hashlib
import os
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import vdbpe  # noqa: E402

SYSTEM_CA_BUNDLE = Path("/etc/ssl/certs/ca-certificates.crt")


class SigningError(RuntimeError):
    pass


# --- DER, just enough to find the signer's certificate in a PKCS#7 SignedData -----------------
def _tlv(data: bytes, at: int):
    """(tag, start of content, end of content) of the DER element at offset at."""
    if at + 2 > len(data):
        raise ValueError("truncated DER element")
    tag, length = data[at], data[at + 1]
    at += 2
    if length & 0x80:
        count = length & 0x7F
        if not 0 < count <= 4 or at + count > len(data):
            raise ValueError("bad DER length")
        length = int.from_bytes(data[at:at + count], "big")
        at += count
    if at + length > len(data):
        raise ValueError("DER element runs past its container")
    return tag, at, at + length


def _children(data: bytes, start: int, end: int):
    """(tag, element start, content start, content end) of each element in start..end."""
    at = start
    while at < end:
        tag, content, stop = _tlv(data, at)
        yield tag, at, content, stop
        at = stop


def _certificates_and_signer(blob: bytes):
    """The DER certificates of a PKCS#7 SignedData and the (issuer, serial) of its first signer."""
    _, content, end = _tlv(blob, 0)  # ContentInfo
    parts = list(_children(blob, content, end))
    _, signed_at, signed_end = _tlv(blob, parts[1][2])  # [0] EXPLICIT SignedData
    certificates, signer = [], None
    for tag, _, start, stop in _children(blob, signed_at, signed_end):
        if tag == 0xA0:  # [0] IMPLICIT certificates
            certificates = [blob[element:end_] for _, element, _, end_ in _children(blob, start, stop)]
        elif tag == 0x31 and signer is None and certificates:  # SET of SignerInfo (after the certificates)
            info = next(_children(blob, start, stop))
            fields = list(_children(blob, info[2], info[3]))
            issuer_and_serial = fields[1]
            issuer, serial = list(_children(blob, issuer_and_serial[2], issuer_and_serial[3]))[:2]
            signer = (blob[issuer[1]:issuer[3]], blob[serial[1]:serial[3]])
    return certificates, signer


def _issuer_and_serial(certificate: bytes):
    _, content, end = _tlv(certificate, 0)
    _, tbs_start, tbs_end = _tlv(certificate, content)
    fields = list(_children(certificate, tbs_start, tbs_end))
    if fields[0][0] == 0xA0:  # explicit version
        fields = fields[1:]
    serial, issuer = fields[0], fields[2]
    return certificate[issuer[1]:issuer[3]], certificate[serial[1]:serial[3]]


def to_pem(certificate: bytes) -> str:
    text = base64.encodebytes(certificate).decode().replace("\n", "")
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    return "-----BEGIN CERTIFICATE-----\n" + "\n".join(lines) + "\n-----END CERTIFICATE-----\n"


def subject_of(certificate: bytes) -> str:
    result = subprocess.run(["openssl", "x509", "-inform", "DER", "-noout", "-subject"], input=certificate,
                            capture_output=True, check=True)
    return result.stdout.decode("utf-8", "replace").strip().removeprefix("subject=").strip()


def certificate_file_thumbprint(path: Path) -> str:
    """SHA-256 thumbprint of the first certificate of a PEM or DER file: the signing certificate
    (a chain file lists the signer first)."""
    for form in ("PEM", "DER"):
        der = subprocess.run(["openssl", "x509", "-inform", form, "-in", str(path), "-outform", "DER"],
                             capture_output=True)
        if der.returncode == 0:
            return hashlib.sha256(der.stdout).hexdigest()
    raise SigningError(f"{path} holds no readable certificate")


# --- reading a signed file ---------------------------------------------------------------------
@dataclass
class SignatureReport:
    state: str  # "unsigned", "intact", "broken" or "unreadable"
    subject: str = ""
    thumbprint: str = ""
    detail: str = ""


def _osslsigncode_verify(path: Path, certificates, expected_thumbprint=None):
    """osslsigncode's verdict on path: the image digest, the signed attributes and the
    certificate chain. The chain is checked against the certificates the signature carries
    (and the system's anchors): trust in the signer is the installer's pin, not decided here."""
    with tempfile.NamedTemporaryFile("w", suffix=".pem") as anchors:
        anchors.write("".join(to_pem(c) for c in certificates))
        if SYSTEM_CA_BUNDLE.exists():
            anchors.write(SYSTEM_CA_BUNDLE.read_text())
        anchors.flush()
        argv = ["osslsigncode", "verify", "-in", str(path), "-CAfile", anchors.name, "-ignore-cdp"]
        if expected_thumbprint:
            argv += ["-require-leaf-hash", f"sha256:{expected_thumbprint}"]
        result = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    problems = [line.strip() for line in (result.stdout + result.stderr).splitlines()
                if "MISMATCH" in line or "failed" in line.lower() or "error" in line.lower()]
    return result.returncode == 0, "; ".join(dict.fromkeys(problems))


def read_signature(path: Path, expected_thumbprint=None) -> SignatureReport:
    try:
        blob = vdbpe.PeImage.read(path).signature_blob()
    except vdbpe.PeError as error:
        return SignatureReport("unreadable", detail=str(error))
    if blob is None:
        return SignatureReport("unsigned")
    try:
        certificates, signer = _certificates_and_signer(blob)
        leaf = next(c for c in certificates if _issuer_and_serial(c) == signer)
    except (ValueError, IndexError, StopIteration):
        return SignatureReport("unreadable", detail="the signature's signer certificate cannot be read")
    report = SignatureReport("intact", subject_of(leaf), hashlib.sha256(leaf).hexdigest())
    ok, problems = _osslsigncode_verify(path, certificates, expected_thumbprint)
    if not ok:
        report.state, report.detail = "broken", problems or "osslsigncode refused the signature"
    return report


# --- signing -----------------------------------------------------------------------------------
def sign(source: Path, target: Path, cert: Path, key: Path, pass_file: Path = None, timestamp_url: str = None,
         name: str = None, url: str = None, signing_time: int = None) -> SignatureReport:
    """Signs source (SHA-256) into target and checks the result (digest intact, signed by cert)
    before target is written; on any failure target does not exist afterwards."""
    target = Path(target)
    in_place = target.resolve() == Path(source).resolve()
    if not in_place:
        target.unlink(missing_ok=True)  # a stale file must not pass for the new one
    expected = certificate_file_thumbprint(cert)
    staged = Path(tempfile.mkstemp(prefix=target.name + ".", suffix=".signing", dir=target.parent)[1])
    try:
        argv = ["osslsigncode", "sign", "-certs", str(cert), "-key", str(key), "-h", "sha256"]
        if pass_file:
            argv += ["-readpass", str(pass_file)]
        if name:
            argv += ["-n", name]
        if url:
            argv += ["-i", url]
        if timestamp_url:
            argv += ["-ts", timestamp_url]
        if signing_time is not None:
            argv += ["-time", str(signing_time)]
        staged.unlink()
        result = subprocess.run([*argv, "-in", str(source), "-out", str(staged)], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL)
        if result.returncode != 0 or not staged.exists():
            lines = [line for line in (result.stderr + result.stdout).splitlines() if line.strip()]
            raise SigningError("osslsigncode could not sign: " + ("; ".join(lines[-3:]) or "no reason given"))
        report = read_signature(staged, expected)
        if report.state != "intact" or report.thumbprint != expected:
            raise SigningError(f"the signed file does not verify ({report.state}"
                               f"{': ' + report.detail if report.detail else ''}; signer {report.thumbprint or '?'},"
                               f" expected {expected})")
        os.replace(staged, target)
        return report
    finally:
        staged.unlink(missing_ok=True)


def main():
    parser = argparse.ArgumentParser(description="Signs IN into OUT and verifies the result.")
    parser.add_argument("command", choices=["sign"])
    parser.add_argument("--cert", required=True, type=Path)
    parser.add_argument("--key", required=True, type=Path)
    parser.add_argument("--pass-file", type=Path)
    parser.add_argument("--timestamp-url")
    parser.add_argument("--name")
    parser.add_argument("--url")
    parser.add_argument("--time", type=int)
    parser.add_argument("source", type=Path)
    parser.add_argument("target", type=Path)
    args = parser.parse_args()
    try:
        sign(args.source, args.target, args.cert, args.key, args.pass_file, args.timestamp_url, args.name, args.url,
             args.time)
    except SigningError as error:
        sys.exit(f"vdbsign: {error}")


if __name__ == "__main__":
    main()
