"""What a built installer holds, read without running it (scripts/pack --inspect): its release
identity and database times, its archives' items, its texts' languages, the settings that
differ from the shipped ones, its signer and whom it trusts, and the verdict a suite copy of
the same build would give it: accepted (0), damaged (1) or intact but refused (2)."""
import datetime
import hashlib
import subprocess
from pathlib import Path

import vdbarchive
import vdbdelta
import vdbpe
import vdbsign
import vdbversion

SOURCE_DIR = Path(__file__).resolve().parent.parent
SHIPPED_TEXTS = SOURCE_DIR / "resources" / "texts.ini"
TEST_SIGNER = SOURCE_DIR / "scripts" / "test-signer"
TEXTS, TIMES = 502, 506
ARCHIVES = ((511, "bd"), (513, "avira"), (507, "handover"))
INSTALLER_RESOURCES = (TEXTS, TIMES, 507, 511, 513)
SETTINGS_SECTIONS = ("default", "font")  # every other section of FILE 502 is a language's texts
PIN_KEY = "maker_cert_sha256"
ACCEPTED, DAMAGED, REFUSED = 0, 1, 2
# What the manifest and --inspect --json say alike about one release.
SHARED_FIELDS = ("release", "times", "archives", "delta", "signer", "output", "tool_commit")


def decode_text(data: bytes) -> str:
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le", "replace")
    return data.decode("utf-16-le", "replace")


def parse_ini(text: str):
    """Section names in order and section -> key -> value, read as the installer reads its INI
    resources: headers "[name]" at the line start, the first "=" splits, later keys win."""
    names, sections, current = [], {}, ""
    for raw in text.split("\n"):
        line = raw.rstrip(" \t\r\n")
        if line.startswith("[") and "]" in line:
            current = line[1:line.index("]")]
            names.append(current)
            sections.setdefault(current, {})
        elif "=" in line:
            key, _, value = line.partition("=")
            sections.setdefault(current, {})[key] = value
    return names, sections


def database_times(times_text: str) -> dict:
    """The "bd" and "avira" times of a FILE 506 text as numbers (0: none or not a number)."""
    update = parse_ini(times_text)[1].get("UpdateTime", {})
    return {name: int(update[name]) if update.get(name, "").isdigit() else 0 for name in ("bd", "avira")}


def release_identity(times: dict, fallback: int) -> int:
    """The newest database time a release carries; fallback (the image's time stamp) when none."""
    return max(times.values(), default=0) or fallback


def parse_pins(text: str):
    """The thumbprints of a pin text as the installer reads them: 64 hexadecimal digits each,
    separated by ";" or ",", blanks and colons ignored, malformed items dropped."""
    pins = []
    for item in text.replace(",", ";").split(";"):
        digits = "".join(c for c in item if c not in " \t:").lower()
        if len(digits) == 64 and all(c in "0123456789abcdef" for c in digits):
            pins.append(digits)
    return pins


def tool_commit() -> str:
    """The commit of the checkout this tool lives in, "unknown" outside one."""
    try:
        result = subprocess.run(["git", "-C", str(SOURCE_DIR), "rev-parse", "HEAD"], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL)
    except OSError:
        return "unknown"
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else "unknown"


def utc(seconds: int) -> str:
    if seconds <= 0:
        return "none"
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S UTC")


def test_signer_thumbprint() -> str:
    result = subprocess.run([str(TEST_SIGNER), "thumbprint"], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else ""


def changed_settings(sections: dict):
    _, shipped = parse_ini(SHIPPED_TEXTS.read_text(encoding="utf-8-sig"))
    changes = []
    for section in SETTINGS_SECTIONS:
        mine, theirs = sections.get(section, {}), shipped.get(section, {})
        for key in sorted(set(mine) | set(theirs)):
            if mine.get(key) != theirs.get(key):
                changes.append({"section": section, "key": key, "value": mine.get(key), "shipped": theirs.get(key)})
    return changes


def readable_image(path: Path, data: bytes, damage: list):
    """The image, or None with the reason in damage: empty, not a 32-bit program, truncated."""
    if not data:
        damage.append(f"{path} is empty: not an installer")
        return None
    try:
        image = vdbpe.PeImage(data)
    except vdbpe.PeError as error:
        damage.append(f"{path} is not a 32-bit Windows program ({error})")
        return None
    needed = image.size_needed()
    if needed > len(data):
        damage.append(f"{path} is truncated: {len(data):,} bytes of the {needed:,} its sections and signature take")
        return None
    try:
        carried = [rid for rid in INSTALLER_RESOURCES if image.resource("FILE", rid) is not None]
    except vdbpe.PeError as error:
        damage.append(f"{path}: {error}")
        return None
    if not carried:
        damage.append(f"{path} is not an installer: it carries none of the FILE resources"
                      f" {', '.join(map(str, INSTALLER_RESOURCES))}")
        return None
    return image


def file_resource(image: vdbpe.PeImage, resource_id: int, what: str, damage: list):
    """The bytes of FILE resource_id, or None with the reason in damage."""
    try:
        content = image.resource("FILE", resource_id)
    except vdbpe.PeError as error:
        damage.append(f"FILE {resource_id} ({what}): {error}")
        return None
    if content is None:
        damage.append(f"FILE {resource_id} ({what}) is missing")
    return content


def archive_entry(image: vdbpe.PeImage, resource_id: int, name: str, damage: list) -> dict:
    entry = {"id": resource_id, "name": name, "size": None, "sha256": None, "placeholder": None, "items": []}
    content = file_resource(image, resource_id, name, damage)
    if content is None:
        return entry
    archive = vdbarchive.contents_of_bytes(content)
    entry.update(size=len(content), sha256=archive["sha256"], items=archive["items"],
                 placeholder=vdbarchive.is_placeholder(resource_id, len(content), archive["items"]))
    if archive["problem"]:
        damage.append(f"FILE {resource_id} ({name}) fails the archive test: {archive['problem']}")
    return entry


def verdict(report: dict) -> dict:
    """What a suite copy of the same build does with the release: it trusts the pins the
    release carries, since the copy is made from the same build."""
    if report["damage"]:
        return {"code": DAMAGED, "text": "damaged: " + "; ".join(report["damage"])}
    signature = report["signature"]
    if signature["state"] == "unsigned":
        return {"code": REFUSED, "text": "refused by every suite: it is not signed (sign it with --sign-cert and"
                                         " --sign-key by a certificate its pins list)"}
    if not report["trusts_its_signer"]:
        return {"code": REFUSED, "text": f"refused by every suite: its pins do not list its signer; the pin"
                                         f" {PIN_KEY}={signature['thumbprint']} would accept it"}
    return {"code": ACCEPTED, "text": "accepted: intact and signed by a signer its pins trust"}


def inspect(path: Path) -> dict:
    data = Path(path).read_bytes()
    report = {"file": str(path), "output": {"name": Path(path).name, "size": len(data),
                                            "sha256": hashlib.sha256(data).hexdigest()},
              "tool_commit": tool_commit(), "damage": []}
    damage = report["damage"]
    image = readable_image(path, data, damage)
    if image is None:
        report["verdict"] = verdict(report)
        return report
    report["pe"] = {"time_stamp": image.time_stamp, "checksum": image.checksum,
                    "checksum_matches": image.checksum == image.computed_checksum()}

    times = file_resource(image, TIMES, "database times", damage)
    report["times"] = database_times(decode_text(times) if times is not None else "")
    report["release"] = release_identity(report["times"], image.time_stamp)
    try:
        version = image.resource(vdbversion.RT_VERSION, 1) or b""
    except vdbpe.PeError:
        version = b""
    strings = vdbversion.strings_of(version)
    fixed = vdbversion.fixed_version(version)
    report["version"] = {"file_version": fixed[0] if fixed else None, "product_version": fixed[1] if fixed else None,
                         "ProductVersion": strings.get("ProductVersion"), "ReleaseId": strings.get("ReleaseId")}
    report["archives"] = [archive_entry(image, resource_id, name, damage) for resource_id, name in ARCHIVES]
    report["delta"] = vdbdelta.inspect_delta(image, damage)

    texts = file_resource(image, TEXTS, "configuration and texts", damage)
    names, sections = parse_ini(decode_text(texts)) if texts is not None else ([], {})
    default = sections.get("default", {})
    report["languages"] = [n for n in dict.fromkeys(names) if n not in SETTINGS_SECTIONS and n]
    report["language_list"] = default.get("languages", "")
    report["changed_settings"] = changed_settings(sections) if texts is not None else []

    signature = vdbsign.read_signature(path)
    pins = parse_pins(default.get(PIN_KEY, ""))
    test_thumbprint = test_signer_thumbprint()
    report["signature"] = {"state": signature.state, "subject": signature.subject,
                           "thumbprint": signature.thumbprint, "detail": signature.detail}
    report["signer"] = {"subject": signature.subject, "thumbprint": signature.thumbprint} \
        if signature.thumbprint else None
    report["pins"] = pins
    report["trusts_its_signer"] = bool(signature.thumbprint) and signature.thumbprint in pins
    report["trusts_test_signer"] = bool(test_thumbprint) and test_thumbprint in pins
    if signature.state in ("broken", "unreadable"):
        damage.append(f"signature {signature.state}: {signature.detail}")
    report["verdict"] = verdict(report)
    return report


def shared(report: dict) -> dict:
    return {field: report.get(field) for field in SHARED_FIELDS}


def print_report(report: dict):
    output = report["output"]
    print(f"{report['file']}: {output['size']:,} bytes, SHA-256 {output['sha256']}")
    if "pe" in report:
        print(f"release: {report['release']}")
        version = report["version"]
        print(f"version resource: {version['file_version'] or 'none'}, ReleaseId {version['ReleaseId'] or 'none'}")
        for name, seconds in report["times"].items():
            print(f"database time {name:6} {seconds} ({utc(seconds)})")
        for archive in report["archives"]:
            if archive["size"] is None:
                print(f"FILE {archive['id']} ({archive['name']}): missing")
                continue
            use = "a placeholder, not unpacked" if archive["placeholder"] else \
                ("the hand-over package" if archive["id"] == 507 else "unpacked")
            print(f"FILE {archive['id']} ({archive['name']}): {archive['size']:,} bytes, {use},"
                  f" {len(archive['items'])} files")
            for item in archive["items"]:
                print(f"  {item['size']:>12,}  {item['crc32']}  {item['path']}")
        if report["delta"]:
            vdbdelta.print_delta(report["delta"], utc)
        print(f"languages: {', '.join(report['languages'])} (offered: {report['language_list']})")
        changes = report["changed_settings"]
        print("settings of FILE 502 that differ from the shipped ones:" + ("" if changes else " none"))
        for change in changes:
            value = "not set" if change["value"] is None else repr(change["value"])
            print(f"  {change['section']}.{change['key']} = {value} (shipped: {change['shipped']!r})")
        signature = report["signature"]
        if signature["state"] == "unsigned":
            print("signature: none")
        else:
            print(f"signature: {signature['state']}" + (f" ({signature['detail']})" if signature["detail"] else ""))
            if signature["thumbprint"]:
                print(f"  signer {signature['subject']}, SHA-256 thumbprint {signature['thumbprint']}")
                print(f"  its signer is pinned as the maker: {'yes' if report['trusts_its_signer'] else 'no'}")
        print(f"trusts the demo suite's test signer: {'yes' if report['trusts_test_signer'] else 'no'}")
        print(f"tool commit: {report['tool_commit']}")
    print(f"verdict: {report['verdict']['text']}")
