"""The 7z archives an installer carries, read as the installer reads them: the item listing,
every file's size, CRC-32 and SHA-256 from one pass of 7-Zip's test-grade extraction, whether
the installer would unpack it at all, and the database time its engine's update file holds."""
import hashlib
import subprocess
import tempfile
import zlib
from pathlib import Path

PLACEHOLDER_LIMIT = 1 << 20  # the installer unpacks an engine archive only when it is larger
ENGINE_ARCHIVES = (511, 513)
# Where each engine's update file lies in its archive (item paths are relative to the engine
# root), and how much of it the installer reads.
UPDATE_FILES = {"bd": r"bd\Plugins\update_BD.txt", "avira": r"savapi\update_AVIRA.txt"}
UPDATE_FILE_READ = 256
UPDATE_TIME_LABEL = b"Update time GMT:"

_contents_cache = {}


def sevenzip(*args, **options) -> subprocess.CompletedProcess:
    # No standard input and an empty password: an encrypted archive fails at once, as in the
    # installer, which never has a password, instead of prompting.
    return subprocess.run(["7zz", *args], capture_output=True, text=True, stdin=subprocess.DEVNULL, **options)


def _last_line(text: str, fallback: str) -> str:
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else fallback


def _listing(path: Path):
    """(items, problem): path (as the installer sees it), size, listed CRC and folder flag of
    every item, in archive order; problem is empty when 7-Zip can list it as a 7z archive."""
    details = sevenzip("l", "-slt", "-ba", "-t7z", "-p", "--", str(path))
    if details.returncode != 0:
        return [], _last_line(details.stderr, "7-Zip cannot open it as a 7z archive")
    # The technical listing does not say which items are folders when the archive keeps no
    # attributes; the plain listing's attribute column does, line for line.
    plain = sevenzip("l", "-ba", "-t7z", "-p", "--", str(path)).stdout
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


def _digest_stream(path: Path, files: list):
    """CRC-32, SHA-256 and first bytes of each file, from 7-Zip's extraction to a pipe (its own
    check of every item's data included); problem is empty when all of them came out whole."""
    with tempfile.TemporaryFile() as errors, subprocess.Popen(
            ["7zz", "x", "-so", "-t7z", "-p", "--", str(path)], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=errors) as unpacking:
        digests, problem = [], ""
        for item in files:
            sha, crc, left, head = hashlib.sha256(), 0, item["size"], b""
            while left:
                block = unpacking.stdout.read(min(left, 1 << 20))
                if not block:
                    break
                if len(head) < UPDATE_FILE_READ:
                    head += block[:UPDATE_FILE_READ - len(head)]
                sha.update(block)
                crc = zlib.crc32(block, crc)
                left -= len(block)
            if left and not problem:
                problem = f"{item['path']} ends early"
            digests.append((f"{crc:08x}", sha.hexdigest(), head))
        if unpacking.stdout.read(1) and not problem:
            problem = "7-Zip gives more data than the listing says"
        unpacking.stdout.close()
        if unpacking.wait() != 0:
            errors.seek(0)
            problem = _last_line(errors.read().decode("utf-8", "replace"), "7-Zip's test of the data failed")
    return digests, problem


def contents(path: Path) -> dict:
    """size, sha256, items (files only, in archive order: path, size, crc32, sha256) and problem
    (empty when every item unpacks whole) of the archive at path, with _heads: lower-case item
    path -> the file's first bytes. The same bytes are read once per process."""
    data_sha = sha256_of(path)
    if data_sha in _contents_cache:
        return _contents_cache[data_sha]
    listed, problem = _listing(path)
    files = [item for item in listed if not item["folder"]]
    items, heads = [], {}
    if not problem:
        digests, problem = _digest_stream(path, files)
        for item, (crc, sha, head) in zip(files, digests):
            if item["crc"] and item["crc"] != crc and not problem:
                problem = f"{item['path']}: CRC {crc}, listed {item['crc']}"
            items.append({"path": item["path"], "size": item["size"], "crc32": crc, "sha256": sha})
            heads[item["path"].lower()] = head
    result = {"size": Path(path).stat().st_size, "sha256": data_sha, "items": items, "problem": problem,
              "_heads": heads}
    _contents_cache[data_sha] = result
    return result


def contents_of_bytes(data: bytes) -> dict:
    with tempfile.NamedTemporaryFile(suffix=".7z") as archive:
        archive.write(data)
        archive.flush()
        return contents(Path(archive.name))


def is_placeholder(resource_id: int, size: int, items: list) -> bool:
    """Whether the installer leaves the archive alone: an engine archive of at most 1 MiB, or a
    hand-over package without files."""
    return size <= PLACEHOLDER_LIMIT if resource_id in ENGINE_ARCHIVES else not items


def update_file_time(archive: dict, engine: str):
    """The database time the installer reads from the engine's update file once this archive is
    placed: None when the archive has no such file or the file no time line. Only the first 256
    bytes count (up to a zero byte); the time is the run of digits after "Update time GMT:" and
    any blanks."""
    head = archive["_heads"].get(UPDATE_FILES[engine].lower())
    if head is None:
        return None
    text = head[:UPDATE_FILE_READ].split(b"\0", 1)[0]
    at = text.find(UPDATE_TIME_LABEL)
    if at < 0:
        return None
    rest = text[at + len(UPDATE_TIME_LABEL):].lstrip(b" \t")
    digits = len(rest) - len(rest.lstrip(b"0123456789"))
    return rest[:digits].decode("ascii")


def sha256_of(path: Path) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as stream:
        for block in iter(lambda: stream.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()
