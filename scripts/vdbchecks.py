"""What scripts/pack checks before it writes a release, so that it refuses one that every
installation would fail on: each check raises Refusal with the one line the release engineer
reads."""
import os
from pathlib import Path

import vdbarchive
import vdbpe

MAX_TIME = (1 << 32) - 1  # the installer's record keeps a database time in a DWORD
LEVELS = range(0, 10)
# LZMA2's own range of dictionary sizes.
MIN_DICTIONARY, MAX_DICTIONARY = 4 << 10, 1536 << 20


class Refusal(Exception):
    pass


def database_time(option: str, text) -> int:
    """The value of --bd-time/--avira-time: seconds since 1970-01-01 UTC, 1 to 2^32 - 1."""
    if text is None:
        return None
    if not text.isascii() or not text.isdigit() or not 1 <= int(text) <= MAX_TIME:
        raise Refusal(f"{option} {text}: a database time is 1 to {MAX_TIME} seconds since 1970-01-01 UTC")
    return int(text)


def archive_options(level: int, dictionary: int):
    if level not in LEVELS:
        raise Refusal(f"--level {level}: the 7z compression level is 0 (store) to 9")
    if not MIN_DICTIONARY <= dictionary <= MAX_DICTIONARY:
        raise Refusal(f"--dictionary {dictionary} bytes: LZMA2 takes 4k to 1536m")


def engine_times(args):
    """Each engine archive comes with its time: the installer compares it with the installed one."""
    for engine in ("bd", "avira"):
        if getattr(args, engine) and getattr(args, f"{engine}_time") is None:
            raise Refusal(f"--{engine} needs --{engine}-time SECONDS: the time of the databases it carries"
                          f" (the \"Update time GMT:\" of its {vdbarchive.UPDATE_FILES[engine]})")


def readable_file(option: str, path: Path):
    if path is None:
        return
    if not path.exists():
        raise Refusal(f"{option} {path}: no such file")
    if not path.is_file():
        raise Refusal(f"{option} {path}: not a file")
    if not os.access(path, os.R_OK):
        raise Refusal(f"{option} {path}: cannot be read")


def source_program(path: Path) -> vdbpe.PeImage:
    """The program --from names: a readable, complete 32-bit image carrying the FILE resources."""
    readable_file("--from", path)
    try:
        image = vdbpe.PeImage.read(path)
        if image.size_needed() > len(image.data):
            raise vdbpe.PeError("it is truncated")
        missing = [str(rid) for rid in (502, 506, 511) if image.resource("FILE", rid) is None]
    except vdbpe.PeError as error:
        raise Refusal(f"--from {path}: not a 32-bit Windows program ({error})") from None
    if missing:
        raise Refusal(f"--from {path}: not the installer (no FILE {', '.join(missing)})")
    return image


def payload_path(option: str, path: Path):
    if path is None:
        return
    if not path.exists():
        raise Refusal(f"{option} {path}: no such folder or file")
    if path.is_dir() and not any(path.iterdir()):
        raise Refusal(f"{option} {path}: the folder is empty")


def archive(option: str, resource_id: int, archive_path: Path, engine_time, allow_time_mismatch: bool) -> list:
    """Refuses an archive the installer cannot use; returns the notes worth printing."""
    contents = vdbarchive.contents(archive_path)
    if contents["problem"]:
        raise Refusal(f"{option}: the archive fails 7-Zip's test ({contents['problem']}): the installer cannot"
                      " unpack it")
    if resource_id not in vdbarchive.ENGINE_ARCHIVES:
        return []
    if contents["size"] <= vdbarchive.PLACEHOLDER_LIMIT:
        raise Refusal(f"{option}: the archive is {contents['size']:,} bytes; the installer unpacks an engine archive"
                      f" only above 1 MiB ({vdbarchive.PLACEHOLDER_LIMIT:,} bytes) and takes a smaller one for an"
                      " empty placeholder")
    engine = "bd" if resource_id == 511 else "avira"
    update_file = vdbarchive.UPDATE_FILES[engine]
    carried = vdbarchive.update_file_time(contents, engine)
    if carried is None:
        return [f"{option}: the archive holds no {update_file} with an \"Update time GMT:\" line in its first"
                f" {vdbarchive.UPDATE_FILE_READ} bytes: the installed time stays unknown"]
    if carried != str(engine_time):
        mismatch = (f"{option}-time {engine_time} differs from the time {carried or '(none)'} of the archive's"
                    f" {update_file}")
        if allow_time_mismatch:
            return [f"{mismatch} (allowed by --allow-time-mismatch)"]
        raise Refusal(f"{mismatch}: installed databases would never match the release (--allow-time-mismatch"
                      " for a deliberate exception)")
    return []


def output_folder(output: Path):
    folder = output.parent
    try:
        folder.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        raise Refusal(f"-o {output}: its folder cannot be made ({error.strerror})") from None
    if output.is_dir():
        raise Refusal(f"-o {output}: a folder")
    if not os.access(folder, os.W_OK | os.X_OK):
        raise Refusal(f"-o {output}: the folder {folder} is not writable")
