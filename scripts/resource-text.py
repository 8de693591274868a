#!/usr/bin/env python3
"""Build-time helpers for the embedded resources.

  resource-text.py utf16 IN OUT   UTF-8 (or UTF-16 with BOM) text -> UTF-16LE with BOM, CRLF kept as is
  resource-text.py empty7z OUT    a valid 7z archive with no items (the archive slots' placeholder)
"""
import struct
import sys
import zlib


def to_utf16(data: bytes) -> bytes:
    if data.startswith(b"\xff\xfe"):
        text = data[2:].decode("utf-16-le")
    elif data.startswith(b"\xfe\xff"):
        text = data[2:].decode("utf-16-be")
    else:
        text = data.decode("utf-8-sig")
    return b"\xff\xfe" + text.encode("utf-16-le")


def empty_7z() -> bytes:
    # Signature header whose next-header size is 0: 7-Zip reads it as an archive without items.
    tail = struct.pack("<QQI", 0, 0, 0)
    return b"7z\xbc\xaf\x27\x1c\x00\x04" + struct.pack("<I", zlib.crc32(tail)) + tail


def main(argv):
    if len(argv) == 4 and argv[1] == "utf16":
        with open(argv[2], "rb") as f:
            data = to_utf16(f.read())
        out = argv[3]
    elif len(argv) == 3 and argv[1] == "empty7z":
        data = empty_7z()
        out = argv[2]
    else:
        sys.exit(__doc__)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
