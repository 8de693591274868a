"""What a built installer holds, read without running it (scripts/pack --inspect): its database
times, its archives' items, its texts' languages, the settings that differ from the shipped
ones, its signer and whom it trusts, and whether anything in it is damaged."""
import datetime
import hashlib
import subprocess
import tempfile
from pathlib import Path

import vdbpe
import vdbsign

SOURCE_DIR = Path(__file__).resolve().parent.parent
SHIPPED_TEXTS = SOURCE_DIR / "resources" / "texts.ini"
TEST_SIGNER = SOURCE_DIR / "scripts" / "test-signer"
TEXTS, TIMES = 502, 506
ARCHIVES = ((511, "bd"), (513, "avira"), (507, "handover"))
PLACEHOLDER_LIMIT = 1 << 20  # the installer unpacks an engine archive only above 1 MiB
SETTINGS_SECTIONS = ("default", "font")  # every other section of FILE 502 is a language's texts
PIN_KEY = "maker_cert_sha256"


def decode_text(data: bytes) -> str:
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le")
    return data.decode("utf-16-le")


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


def parse_pins(text: str):
    """The thumbprints of a pin text as the installer reads them: 64 hexadecimal digits each,
    separated by ";" or ",", blanks and colons ignored, malformed items dropped."""
    pins = []
    for item in text.replace(",", ";").split(";"):
        digits = "".join(c for c in item if c not in " \t:").lower()
        if len(digits) == 64 and all(c in "0123456789abcdef" for c in digits):
            pins.append(digits)
    return pins


def utc(seconds: int) -> str:
    if seconds <= 0:
        return "none"
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S UTC")


def sevenzip(*args) -> subprocess.CompletedProcess:
    # No standard input: an encrypted archive's password prompt fails at once instead of waiting.
    return subprocess.run(["7zz", *args], capture_output=True, text=True, stdin=subprocess.DEVNULL)


def archive_items(path: Path):
    """(items, problem) of the 7z archive at path, in archive order: path (as the installer sees
    it), size, CRC, folder flag; problem is empty when the archive can be listed."""
    details = sevenzip("l", "-slt", "-ba", "--", str(path))
    if details.returncode != 0:
        return [], (details.stderr.strip().splitlines() or ["7-Zip cannot list it"])[-1]
    # The technical listing does not say which items are folders when the archive keeps no
    # attributes; the plain listing's attribute column does, line for line.
    plain = sevenzip("l", "-ba", "--", str(path)).stdout
    folders = [line[20] == "D" for line in plain.splitlines() if len(line) > 53]
    items = []
    for block in details.stdout.split("\n\n"):
        fields = dict(line.split(" = ", 1) for line in block.splitlines() if " = " in line)
        if "Path" not in fields:
            continue
        folder = folders[len(items)] if len(items) < len(folders) else False
        items.append({"path": fields["Path"].replace("/", "\\"), "size": int(fields.get("Size") or 0),
                      "crc": fields.get("CRC", "").lower() or None, "folder": folder})
    return items, ""


def list_archive(data: bytes):
    """(items, problem) of a 7z archive held in memory; problem is empty when 7-Zip's test of
    every item's data passes."""
    with tempfile.NamedTemporaryFile(suffix=".7z") as archive:
        archive.write(data)
        archive.flush()
        test = sevenzip("t", "-bso0", "-bsp0", "--", archive.name)
        items, problem = archive_items(Path(archive.name))
        if test.returncode != 0:
            problem = (test.stderr.strip().splitlines() or ["7-Zip's test failed"])[-1]
        return items, problem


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


def inspect(path: Path) -> dict:
    data = Path(path).read_bytes()
    report = {"file": str(path), "size": len(data), "sha256": hashlib.sha256(data).hexdigest(), "damage": []}
    damage = report["damage"]
    try:
        image = vdbpe.PeImage(data)
    except vdbpe.PeError as error:
        damage.append(f"not a readable 32-bit program: {error}")
        return report
    report["pe"] = {"time_stamp": image.time_stamp, "checksum": image.checksum,
                    "checksum_matches": image.checksum == image.computed_checksum()}

    def resource(resource_id):
        try:
            return image.resource("FILE", resource_id)
        except vdbpe.PeError as error:
            damage.append(f"FILE {resource_id}: {error}")
            return None

    times = resource(TIMES)
    _, time_sections = parse_ini(decode_text(times)) if times is not None else ([], {})
    if times is None:
        damage.append(f"FILE {TIMES} (database times) is missing")
    update = time_sections.get("UpdateTime", {})
    report["times"] = {name: int(update.get(name, "0") or 0) for name in ("bd", "avira")}

    report["archives"] = []
    for resource_id, name in ARCHIVES:
        content = resource(resource_id)
        entry = {"id": resource_id, "name": name, "size": len(content) if content is not None else None}
        if content is None:
            entry["items"] = []
        else:
            entry["unpacked"] = len(content) > PLACEHOLDER_LIMIT if resource_id != 507 else None
            entry["items"], problem = list_archive(content)
            if problem:
                damage.append(f"FILE {resource_id} ({name}) fails the archive test: {problem}")
        report["archives"].append(entry)
    import vdbdelta  # a delta's own resources (vdbdelta uses this module)
    report["delta"] = vdbdelta.inspect_delta(image, damage)

    texts = resource(TEXTS)
    names, sections = parse_ini(decode_text(texts)) if texts is not None else ([], {})
    if texts is None:
        damage.append(f"FILE {TEXTS} (configuration and texts) is missing")
    default = sections.get("default", {})
    report["languages"] = [n for n in dict.fromkeys(names) if n not in SETTINGS_SECTIONS and n]
    report["language_list"] = default.get("languages", "")
    report["changed_settings"] = changed_settings(sections)

    signature = vdbsign.read_signature(path)
    pins = parse_pins(default.get(PIN_KEY, ""))
    test_thumbprint = test_signer_thumbprint()
    report["signature"] = {"state": signature.state, "subject": signature.subject,
                           "thumbprint": signature.thumbprint, "detail": signature.detail}
    report["pins"] = pins
    report["trusts_its_signer"] = bool(signature.thumbprint) and signature.thumbprint in pins
    report["trusts_test_signer"] = bool(test_thumbprint) and test_thumbprint in pins
    if signature.state in ("broken", "unreadable"):
        damage.append(f"signature {signature.state}: {signature.detail}")
    return report


def print_report(report: dict):
    print(f"{report['file']}: {report['size']:,} bytes, SHA-256 {report['sha256']}")
    if "pe" in report:
        for name, seconds in report["times"].items():
            print(f"database time {name:6} {seconds} ({utc(seconds)})")
        for archive in report["archives"]:
            if archive["size"] is None:
                print(f"FILE {archive['id']} ({archive['name']}): missing")
                continue
            use = {True: "unpacked", False: "a placeholder, not unpacked", None: "the hand-over package"}
            files = [item for item in archive["items"] if not item["folder"]]
            print(f"FILE {archive['id']} ({archive['name']}): {archive['size']:,} bytes, {use[archive['unpacked']]},"
                  f" {len(files)} files")
            for item in files:
                print(f"  {item['size']:>12,}  {item['crc'] or '-':8}  {item['path']}")
        if report.get("delta"):
            import vdbdelta
            vdbdelta.print_delta(report["delta"])
        print(f"languages: {', '.join(report['languages'])} (offered: {report['language_list']})")
        print("settings of FILE 502 that differ from the shipped ones:" + ("" if report["changed_settings"] else " none"))
        for change in report["changed_settings"]:
            print(f"  {change['section']}.{change['key']} = {change['value']!r} (shipped: {change['shipped']!r})")
        signature = report["signature"]
        if signature["state"] == "unsigned":
            print("signature: none")
        else:
            print(f"signature: {signature['state']}" + (f" ({signature['detail']})" if signature["detail"] else ""))
            print(f"  signer {signature['subject']}, SHA-256 thumbprint {signature['thumbprint']}")
            print(f"  its signer is pinned as the maker: {'yes' if report['trusts_its_signer'] else 'no'}")
        print(f"trusts the demo suite's test signer: {'yes' if report['trusts_test_signer'] else 'no'}")
    if report["damage"]:
        print("DAMAGED:")
        for problem in report["damage"]:
            print(f"  {problem}")
