"""The program's version resource (VS_VERSIONINFO) as scripts/pack writes it for a release: the
strings the built program has, its release identity as ProductVersion and ReleaseId, and a
four-part version 1.0.(id >> 16).(id & 0xFFFF) that orders as the identity does."""
import struct

RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD
FIXED_FORMAT = "<13I"  # VS_FIXEDFILEINFO
TRANSLATION = (0x409, 1200)  # US English, UTF-16


def _align(offset: int) -> int:
    return (offset + 3) & ~3


def _node(key: str, value: bytes, value_length: int, text: bool, children=()) -> bytes:
    """One version block: header, key, value and children, each at a 32-bit boundary; the
    length covers everything but the padding after the last child."""
    body = bytearray(struct.pack("<HHH", 0, value_length, 1 if text else 0))
    body += (key + "\0").encode("utf-16-le")
    body += b"\0" * (_align(len(body)) - len(body))
    body += value
    for child in children:
        body += b"\0" * (_align(len(body)) - len(body))
        body += child
    struct.pack_into("<H", body, 0, len(body))
    return bytes(body)


def _read_node(data: bytes, at: int):
    """(key, value bytes, child offsets, end) of the block at offset at."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = _align(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length
    children, child = [], _align(value_at + value_bytes)
    while child + 6 <= end:
        children.append(child)
        child_length = struct.unpack_from("<H", data, child)[0]
        if not child_length:
            break
        child = _align(child + child_length)
    return key, data[value_at:value_at + value_bytes], children, end


def strings_of(data: bytes) -> dict:
    """The StringFileInfo strings of a VS_VERSIONINFO, in their order (empty when there is none)."""
    strings = {}
    try:
        _, _, children, _ = _read_node(data, 0)
        for child in children:
            key, _, tables, _ = _read_node(data, child)
            if key != "StringFileInfo":
                continue
            for table in tables:
                for entry in _read_node(data, table)[2]:
                    name, value, _, _ = _read_node(data, entry)
                    strings[name] = value.decode("utf-16-le").split("\0", 1)[0]
    except (struct.error, UnicodeDecodeError, IndexError):
        return {}
    return strings


def fixed_version(data: bytes):
    """(file version, product version) of a VS_VERSIONINFO as dotted texts, or None."""
    try:
        _, value, _, _ = _read_node(data, 0)
        fields = struct.unpack_from(FIXED_FORMAT, value)
    except struct.error:
        return None
    if fields[0] != FIXED_SIGNATURE:
        return None

    def dotted(high, low):
        return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"

    return dotted(fields[2], fields[3]), dotted(fields[4], fields[5])


def release_version(release: int):
    """The four-part version of a release identity as (high, low) DWORDs and as text."""
    high, low = 1 << 16, release & 0xFFFFFFFF  # 1.0 and (id >> 16).(id & 0xFFFF)
    return high, low, f"1.0.{release >> 16}.{release & 0xFFFF}"


def release_version_info(release: int, strings: dict) -> bytes:
    """A complete VS_VERSIONINFO for release, keeping strings (the built program's) apart from
    the versions and the release identity."""
    high, low, text = release_version(release)
    strings = {**strings, "FileVersion": text, "ProductVersion": str(release), "ReleaseId": str(release)}
    fixed = struct.pack(FIXED_FORMAT, FIXED_SIGNATURE, 0x00010000, high, low, high, low, 0x3F, 0, 0x40004, 1, 0,
                        0, 0)
    entries = [_node(name, (value + "\0").encode("utf-16-le"), len(value) + 1, True) for name, value in
               strings.items()]
    table = _node(f"{TRANSLATION[0]:04X}{TRANSLATION[1]:04X}", b"", 0, True, entries)
    translation = _node("Translation", struct.pack("<HH", *TRANSLATION), 4, False)
    return _node("VS_VERSION_INFO", fixed, len(fixed), False,
                 [_node("StringFileInfo", b"", 0, True, [table]), _node("VarFileInfo", b"", 0, True, [translation])])
