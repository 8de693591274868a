"""The import table of a 32-bit Windows executable, read from the file itself: every DLL the
loader must find and every function it must find in it, ordinary and delay-loaded imports."""
import struct
from pathlib import Path

IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13
ORDINAL_FLAG = 0x80000000


class _Image:
    def __init__(self, data: bytes):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError("not a 32-bit (PE32) image")
        self.directories = optional + 96
        self.sections = []
        for index in range(sections):
            header = optional + optional_size + 40 * index
            virtual_size, address, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((address, max(virtual_size, raw_size), raw))

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return rva - address + raw
        raise ValueError(f"address {rva:#x} is in no section")

    def dword(self, rva_offset):
        return struct.unpack_from("<I", self.data, rva_offset)[0]

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def thunks(self, rva):
        """The names ("#N" for ordinal N) of one DLL's lookup table."""
        position = self.offset(rva)
        while value := self.dword(position):
            yield f"#{value & 0xFFFF}" if value & ORDINAL_FLAG else self.text(value + 2)
            position += 4


def read_imports(path: Path) -> dict:
    """DLL name (lower case) -> set of function names and "#N" ordinals it is asked for."""
    image = _Image(Path(path).read_bytes())
    imports = {}
    # Descriptor size and the fields holding the DLL name and the lookup table (its IAT when
    # the lookup table is absent) of each kind of import directory.
    layouts = {IMPORT_DIRECTORY: (20, 12, 0, 16), DELAY_IMPORT_DIRECTORY: (32, 4, 16, 12)}
    for index, (size, name_field, lookup_field, iat_field) in layouts.items():
        rva, _ = image.directory(index)
        if not rva:
            continue
        descriptor = image.offset(rva)
        while name := image.dword(descriptor + name_field):
            table = image.dword(descriptor + lookup_field) or image.dword(descriptor + iat_field)
            imports.setdefault(image.text(name).lower(), set()).update(image.thunks(table))
            descriptor += size
    return imports
