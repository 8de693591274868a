"""The release model of bench/delta-speed: a signature set of about 200 MB in 50 files of records
("md5:size:Family.Variant-NNNNN\\n", as hash databases hold them), and a day's change to it: 1 % of
the records rewritten in place, 1 % appended, one file replaced whole, one file added. Seeded,
so every run makes the same bytes."""
import random
from pathlib import Path

FAMILIES = ["Trojan", "Worm", "Adware", "Backdoor", "Downloader", "Dropper", "Exploit", "Ransom",
            "Spyware", "Virus", "PUA", "Phishing", "Keylogger", "Rootkit", "Miner"]
PLATFORMS = ["Win32", "Win64", "Doc", "Pdf", "Js", "Html", "Android", "Linux", "Macro", "Script"]
FILES = 50
TOTAL_BYTES = 200_000_000


def record(rng: random.Random) -> bytes:
    return (f"{rng.getrandbits(128):032x}:{rng.randint(1000, 9_000_000)}:"
            f"{rng.choice(PLATFORMS)}.{rng.choice(FAMILIES)}.{rng.choice('ABCDEFGHJK')}"
            f"{rng.choice('abcdefgh')}-{rng.randint(1, 99999):05d}-0\n").encode()


def file_sizes(rng: random.Random) -> list:
    """Sizes spread as a signature set's are: a few large databases, many small ones."""
    weights = [rng.lognormvariate(0, 0.9) for _ in range(FILES)]
    scale = TOTAL_BYTES / sum(weights)
    return [int(w * scale) for w in weights]


def make_records(rng: random.Random, size: int) -> list:
    records, total = [], 0
    while total < size:
        records.append(record(rng))
        total += len(records[-1])
    return records


def write_set(folder: Path, sets: dict) -> None:
    for name, records in sets.items():
        path = folder / "bd" / "Plugins" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"".join(records))


def initial_set(seed: int = 26) -> dict:
    rng = random.Random(seed)
    return {f"sig{i:02d}.dat": make_records(rng, size) for i, size in enumerate(file_sizes(rng))}


def next_day(records_by_file: dict, day: int) -> tuple:
    """A copy of the set after one day's change, which file was replaced and which added, and
    every record the day wrote (what any delta must carry in some form)."""
    rng = random.Random(1000 + day)
    changed = {name: list(records) for name, records in records_by_file.items()}
    written = []
    for records in changed.values():
        count = len(records)
        for index in rng.sample(range(count), count // 100):
            records[index] = record(rng)
            written.append(records[index])
        appended = [record(rng) for _ in range(count // 100)]
        records.extend(appended)
        written += appended
    replaced = rng.choice(sorted(changed))
    changed[replaced] = make_records(rng, sum(len(r) for r in changed[replaced]))
    added = f"day{day:02d}.dat"
    sizes = sorted(sum(len(r) for r in records) for records in changed.values())
    changed[added] = make_records(rng, sizes[len(sizes) // 2])
    written += changed[replaced] + changed[added]
    return changed, replaced, added, written
