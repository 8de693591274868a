"""Delta releases (scripts/pack --delta-from BASE.exe ...): the new set carried as the steps that
lead to it from each of several earlier full releases.

The versions of a file are its contents in the bases, oldest first, then in the new set. Step k
turns version k into version k+1: nothing when they are equal, a zstd patch against version k
(--patch-from, the long-distance matcher over the whole file), the file whole when a patch
would not be smaller, when either side is larger than the installer's patch cap or when the
file is new, or "none" when version k+1 has no such file. A machine holding base k applies the
steps from k on, so a delta serving several bases grows with what changed since the oldest of
them, not with the number of bases. Files of the new set that no step changes are not carried.

The delta travels in resources of its own: its manifest in FILE 520 (the format is described in
install/delta/delta_manifest.h) and each engine's steps in a 7z archive, FILE 521 for the first
engine and 523 for the second, one item "K\\PATH" per step. FILE 511 and 513 keep the empty
placeholder archives, so an installer that knows no deltas finds no databases in it.
"""
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import zlib
from pathlib import Path

import vdbarchive
import vdbpe
from vdbchecks import Refusal

MANIFEST = 520
# (full release archive, delta archive, engine name).
ENGINES = ((511, 521, "bd"), (513, 523, "avira"))
# The largest file the installer patches (install/delta/patch_decoder.h): both versions sit in
# its memory while it decodes. Larger ones go whole.
PATCH_CAP = 64 << 20
WINDOW_LOG_MAX = 27  # the decoder's limit: a window covering a file of the cap's size
PATCH_LEVEL = 9  # the level beyond which zstd's patches shrink little and take several times longer


class Version:
    """One file of one version: where its bytes are, with size, CRC-32 and SHA-256."""

    def __init__(self, path: Path):
        self.path = path
        self.size = path.stat().st_size
        crc, digest = 0, hashlib.sha256()
        with open(path, "rb") as stream:
            for block in iter(lambda: stream.read(1 << 20), b""):
                crc = zlib.crc32(block, crc)
                digest.update(block)
        self.crc = f"{crc & 0xFFFFFFFF:08x}"
        self.sha256 = digest.hexdigest()

    def same(self, other) -> bool:
        return other is not None and (self.size, self.sha256) == (other.size, other.sha256)


def files_below(folder: Path) -> dict:
    """Item path (as the installer names it) -> Version of every file below folder."""
    return {str(file.relative_to(folder)).replace("/", "\\"): Version(file)
            for file in sorted(folder.rglob("*")) if file.is_file()}


def unpack(archive: Path, folder: Path) -> None:
    folder.mkdir(parents=True, exist_ok=True)
    result = vdbarchive.sevenzip("x", "-y", "-bso0", "-bsp0", f"-o{folder}", "--", str(archive))
    if result.returncode != 0:
        raise Refusal(f"{archive.name} cannot be unpacked: {result.stderr.strip()}")


def read_base(path: Path, work: Path, index: int, base_identity) -> dict:
    """A base's identity and, per engine, its files as its installer would have placed them."""
    image = vdbpe.PeImage.read(path)
    if image.resource("FILE", MANIFEST) is not None:
        raise Refusal(f"--delta-from {path}: a delta release; a delta is made from full releases only")
    base = {"file": path.name, "sha256": hashlib.sha256(image.data).hexdigest(),
            "identity": str(base_identity(image)), "engines": {}}
    for full_id, _, name in ENGINES:
        data = image.resource("FILE", full_id) or b""
        files = {}
        if len(data) > vdbarchive.PLACEHOLDER_LIMIT:  # what the installer unpacks
            archive = work / f"base{index}-{name}.7z"
            archive.write_bytes(data)
            unpack(archive, work / f"base{index}" / name)
            archive.unlink()
            files = files_below(work / f"base{index}" / name)
        base["engines"][name] = files
    return base


def read_new_set(path: Path, work: Path, name: str) -> dict:
    if path.is_dir():
        return files_below(path)
    if not path.is_file():
        raise Refusal(f"{path} is neither a folder nor a .7z file")
    unpack(path, work / f"new-{name}")
    return files_below(work / f"new-{name}")


def zstd(*args) -> None:
    subprocess.run(["zstd", "-q", "-f", *map(str, args)], check=True, stdin=subprocess.DEVNULL)


def window_log(*sizes) -> int:
    return min(WINDOW_LOG_MAX, max(10, max(sizes).bit_length() + 1))


def make_step(old, new, item: Path, scratch: Path) -> str:
    """Writes step item (when one is carried) and returns its kind."""
    if new is None:
        return "none"
    item.parent.mkdir(parents=True, exist_ok=True)
    # An empty file is no reference for zstd, and an empty result costs nothing whole.
    if old is not None and old.size and new.size and max(old.size, new.size) <= PATCH_CAP:
        scratch.parent.mkdir(parents=True, exist_ok=True)
        wlog = window_log(old.size, new.size)
        zstd(f"-{PATCH_LEVEL}", f"--long={wlog}", f"--patch-from={old.path}", new.path, "-o", item)
        # What the file costs whole, compressed as well as the patch is.
        zstd(f"-{PATCH_LEVEL}", f"--long={wlog}", new.path, "-o", scratch)
        smaller = item.stat().st_size < scratch.stat().st_size
        scratch.unlink()
        if smaller:
            return "patch"
    shutil.copyfile(new.path, item)
    return "whole"


def build(bases: list, new_sets: dict, work: Path, jobs: int) -> dict:
    """The delta's steps for every file of the new set: items written below
    work/delta/ENGINE/K/PATH, and what the manifest says of each file and each base."""
    planned, tasks = [], {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for _, _, engine in ENGINES:
            for path, new in sorted(new_sets.get(engine, {}).items()):
                versions = [base["engines"][engine].get(path) for base in bases] + [new]
                for k in range(len(bases)):
                    old, nxt = versions[k], versions[k + 1]
                    if (old is None and nxt is None) or (nxt is not None and nxt.same(old)):
                        continue
                    relative = Path(engine, str(k), *path.split("\\"))
                    tasks[(engine, path, k)] = pool.submit(make_step, old, nxt, work / "delta" / relative,
                                                           work / "scratch" / relative)
                planned.append((engine, path, versions))
        files, needs = [], [[] for _ in bases]
        for engine, path, versions in planned:
            chain = [tasks[(engine, path, k)].result() if (engine, path, k) in tasks else None
                     for k in range(len(bases))]
            steps = [{"from": k, "kind": kind, "size": versions[k + 1].size if versions[k + 1] else 0,
                      "crc": versions[k + 1].crc if versions[k + 1] else "00000000"}
                     for k, kind in enumerate(chain) if kind is not None]
            for k, base_needs in enumerate(needs):
                if needs_base_file(chain, k) and versions[k] is not None:
                    base_needs.append({"path": path, "size": versions[k].size, "crc": versions[k].crc})
            new = versions[-1]
            files.append({"engine": engine, "path": path, "size": new.size, "crc": new.crc, "sha256": new.sha256,
                          "steps": steps})
    return {"files": files, "needs": needs}


def needs_base_file(chain: list, start: int) -> bool:
    """Whether a machine holding base start reads its file: the first step from there patches
    it, or no step changes it (the delta keeps it). A whole file or "none" first reads nothing."""
    kinds = [kind for kind in chain[start:] if kind is not None]
    return not kinds or kinds[0] == "patch"


def kind_against(chain: list, base: int) -> str:
    """What the delta does to a file for a machine holding base: "unchanged" (not carried),
    "whole" (a whole file among its steps) or "patched"."""
    kinds = [kind for kind in chain[base:] if kind is not None]
    if not kinds:
        return "unchanged"
    return "whole" if "whole" in kinds else "patched"


def rebuilt_digest(base: dict, entry: dict, start: int, work: Path, scratch: Path):
    """SHA-256 of the file as a machine holding base start rebuilds it, with zstd's own decoder
    and the decoder's window limit."""
    current = base["engines"][entry["engine"]].get(entry["path"])
    current = current.path if current else None
    for step in entry["steps"]:
        if step["from"] < start:
            continue
        item = work / "delta" / entry["engine"] / str(step["from"]) / entry["path"].replace("\\", os.sep)
        if step["kind"] == "none":
            current = None
        elif step["kind"] == "whole":
            current = item
        else:
            out = scratch / f"{start}-{step['from']}"
            out.parent.mkdir(parents=True, exist_ok=True)
            zstd("-d", f"--long={WINDOW_LOG_MAX}", f"--patch-from={current}", item, "-o", out)
            current = out
    return Version(current).sha256 if current else None


def check_chains(bases: list, delta: dict, work: Path, jobs: int) -> None:
    """Rebuilds every file from every base as the installer will and compares it with the new
    set: a delta that would not give the new set is never written."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        checks = {(k, i): pool.submit(rebuilt_digest, base, entry, k, work, work / "check" / str(k) / str(i))
                  for k, base in enumerate(bases) for i, entry in enumerate(delta["files"])}
        for (k, i), check in checks.items():
            entry = delta["files"][i]
            if check.result() != entry["sha256"]:
                raise Refusal(f"the delta does not rebuild {entry['path']} from {bases[k]['file']}")
    shutil.rmtree(work / "check", ignore_errors=True)


def manifest_text(release: int, bases: list, delta: dict) -> bytes:
    delta_id = {name: did for _, did, name in ENGINES}
    lines = ["vdb-delta\t1", f"release\t{release}"]
    lines += [f"base\t{base['identity']}\t{base['sha256']}" for base in bases]
    for k, base_needs in enumerate(delta["needs"]):
        lines += [f"need\t{k}\t{n['size']}\t{n['crc']}\t{n['path']}" for n in base_needs]
    for f in delta["files"]:
        lines.append(f"file\t{delta_id[f['engine']]}\t{f['size']}\t{f['crc']}\t{f['sha256']}\t{f['path']}")
        lines += [f"step\t{s['from']}\t{s['kind']}\t{s['size']}\t{s['crc']}\t{f['path']}" for s in f["steps"]]
    return ("\n".join(lines) + "\n").encode("utf-8")


def placeholders(source: vdbpe.PeImage, work: Path) -> dict:
    """Empty archives for the full release's slots where the program packed from carries one."""
    updates = {}
    for full_id, _, _ in ENGINES:
        if len(source.resource("FILE", full_id) or b"") > vdbarchive.PLACEHOLDER_LIMIT:
            empty = work / "empty.7z"
            subprocess.run([sys.executable, str(Path(__file__).resolve().parent / "resource-text.py"), "empty7z",
                            str(empty)], check=True)
            updates[full_id] = empty
    return updates


def check_update_times(new_sets: dict, engine_times: tuple, allow_mismatch: bool) -> None:
    """The new set's update files say the times given, as for a full release's archives."""
    for (_, _, engine), engine_time in zip(ENGINES, engine_times):
        update = new_sets.get(engine, {}).get(vdbarchive.UPDATE_FILES[engine])
        if engine not in new_sets or update is None:
            continue
        head = update.path.read_bytes()[:vdbarchive.UPDATE_FILE_READ]
        carried = vdbarchive.update_file_time({"_heads": {vdbarchive.UPDATE_FILES[engine].lower(): head}}, engine)
        if carried != str(engine_time) and not allow_mismatch:
            raise Refusal(f"--{engine}-time {engine_time} differs from the time {carried or '(none)'} of the new set's"
                          f" {vdbarchive.UPDATE_FILES[engine]} (--allow-time-mismatch for a deliberate exception)")


def make_delta(args, source: vdbpe.PeImage, work: Path, release: int, engine_times: tuple, make_archive,
               base_identity) -> dict:
    """The resource updates {id: file} of a delta release of args' new set from args.delta_from."""
    ordered = [read_base(path, work, i, base_identity) for i, path in enumerate(args.delta_from)]
    # Oldest first: the chain runs forward in time whatever order the command line gave.
    ordered.sort(key=lambda base: (int(base["identity"]), base["sha256"]))
    bases = []
    for base in ordered:  # the same release given twice is one base
        if all(base["sha256"] != kept["sha256"] for kept in bases):
            bases.append(base)
    new_sets = {}
    for _, _, name in ENGINES:
        new_set = getattr(args, name)
        if new_set:
            new_sets[name] = read_new_set(new_set, work, name)
    if not new_sets:
        raise Refusal("--delta-from needs the new set (--bd and/or --avira)")
    check_update_times(new_sets, engine_times, args.allow_time_mismatch)
    jobs = min(8, os.cpu_count() or 1)
    delta = build(bases, new_sets, work, jobs)
    check_chains(bases, delta, work, jobs)
    (work / "520.txt").write_bytes(manifest_text(release, bases, delta))
    updates = {MANIFEST: work / "520.txt", **placeholders(source, work)}
    for _, delta_id, name in ENGINES:
        folder = work / "delta" / name
        if folder.is_dir():
            updates[delta_id] = make_archive(folder, work, f"delta-{name}", args.level, args.dictionary)
    return updates


# --- What --inspect shows of a delta -----------------------------------------------------------

def parse_manifest(text: str) -> dict:
    """FILE 520 read back: the release, its bases (identity, SHA-256 of the base's file, how many
    installed files the installer checks for it), and each file of the new set with its steps and
    what a machine holding each base gets of it: "patched", "whole" or "unchanged"."""
    delta = {"release": None, "bases": [], "files": []}
    by_path = {}
    for line in text.splitlines():
        fields = line.split("\t")
        if fields[0] == "release":
            delta["release"] = int(fields[1])
        elif fields[0] == "base":
            delta["bases"].append({"identity": int(fields[1]), "sha256": fields[2] if len(fields) > 2 else None,
                                   "checked_files": 0})
        elif fields[0] == "need":
            delta["bases"][int(fields[1])]["checked_files"] += 1
        elif fields[0] == "file":
            entry = {"path": fields[5], "archive": int(fields[1]), "size": int(fields[2]), "crc32": fields[3],
                     "sha256": fields[4], "steps": []}
            by_path[entry["path"]] = entry
            delta["files"].append(entry)
        elif fields[0] == "step":
            by_path[fields[5]]["steps"].append({"from": int(fields[1]), "kind": fields[2], "size": int(fields[3]),
                                                "crc32": fields[4]})
    for entry in delta["files"]:
        chain = [None] * len(delta["bases"])
        for step in entry["steps"]:
            chain[step["from"]] = step["kind"]
        entry["from_bases"] = {str(base["identity"]): kind_against(chain, k) for k, base in enumerate(delta["bases"])}
    return delta


def inspect_delta(image: vdbpe.PeImage, damage: list):
    """The delta section of --inspect, or None for a full release; problems go to damage."""
    manifest = image.resource("FILE", MANIFEST)
    if manifest is None:
        return None
    try:
        delta = parse_manifest(manifest.decode("utf-8"))
    except (UnicodeDecodeError, ValueError, IndexError, KeyError) as error:
        damage.append(f"FILE {MANIFEST} (delta manifest) cannot be read: {error!r}")
        return {"release": None, "bases": [], "files": [], "archives": []}
    delta["archives"] = []
    for _, delta_id, name in ENGINES:
        content = image.resource("FILE", delta_id)
        needed = any(entry["archive"] == delta_id and entry["steps"] for entry in delta["files"])
        if content is None:
            if needed:
                damage.append(f"FILE {delta_id} ({name} delta) is missing")
            continue
        archive = vdbarchive.contents_of_bytes(content)
        if archive["problem"]:
            damage.append(f"FILE {delta_id} ({name} delta) fails the archive test: {archive['problem']}")
        delta["archives"].append({"id": delta_id, "name": name, "size": len(content), "sha256": archive["sha256"],
                                  "items": archive["items"]})
    return delta


def print_delta(delta: dict, utc) -> None:
    print(f"delta release {delta['release']}, from {len(delta['bases'])} bases (oldest first):")
    for base in delta["bases"]:
        print(f"  base {base['identity']} ({utc(base['identity'])}), {base['checked_files']} installed files checked,"
              f" SHA-256 {base['sha256']}")
    for archive in delta["archives"]:
        print(f"FILE {archive['id']} ({archive['name']} delta): {archive['size']:,} bytes,"
              f" {len(archive['items'])} step items")
    identities = [str(base["identity"]) for base in delta["bases"]]
    print("files of the new set, and what a machine holding each base gets: " + " ".join(identities))
    for entry in delta["files"]:
        kinds = " ".join(f"{entry['from_bases'][identity]:9}" for identity in identities)
        print(f"  {entry['size']:>12,}  {entry['crc32']}  {kinds}  {entry['path']}")
