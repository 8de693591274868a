"""Reads and stamps the parts of a 32-bit PE image that scripts/pack works with: the "FILE"
resources, the header's time stamp and checksum, and the embedded signature's place."""
import struct
from pathlib import Path

RESOURCE_DIRECTORY, SECURITY_DIRECTORY = 2, 4


class PeError(ValueError):
    pass


class PeImage:
    """A PE image held in memory. Offsets are file offsets; rva() maps a relative virtual
    address through the section table."""

    def __init__(self, data: bytes):
        self.data = bytearray(data)
        try:
            if self.data[:2] != b"MZ":
                raise PeError("no MZ header")
            self.pe = struct.unpack_from("<I", self.data, 0x3C)[0]
            if self.data[self.pe:self.pe + 4] != b"PE\0\0":
                raise PeError("no PE signature")
            self.sections_count = struct.unpack_from("<H", self.data, self.pe + 6)[0]
            optional_size = struct.unpack_from("<H", self.data, self.pe + 20)[0]
            self.optional = self.pe + 24
            if struct.unpack_from("<H", self.data, self.optional)[0] != 0x10B:
                raise PeError("not a 32-bit image")
            self.directories = self.optional + 96
            self.directory_count = struct.unpack_from("<I", self.data, self.optional + 92)[0]
            table = self.optional + optional_size
            self.sections = [struct.unpack_from("<8sIIII", self.data, table + 40 * i)
                             for i in range(self.sections_count)]
        except struct.error as error:
            raise PeError(f"truncated header ({error})") from None

    @classmethod
    def read(cls, path: Path) -> "PeImage":
        return cls(Path(path).read_bytes())

    # --- header fields --------------------------------------------------------------------
    TIME_STAMP_AT = 8  # from the PE signature
    CHECKSUM_AT = 64  # from the optional header

    @property
    def time_stamp(self) -> int:
        return struct.unpack_from("<I", self.data, self.pe + self.TIME_STAMP_AT)[0]

    @time_stamp.setter
    def time_stamp(self, value: int):
        struct.pack_into("<I", self.data, self.pe + self.TIME_STAMP_AT, value & 0xFFFFFFFF)

    @property
    def checksum(self) -> int:
        return struct.unpack_from("<I", self.data, self.optional + self.CHECKSUM_AT)[0]

    def directory(self, index: int):
        """(address, size) of data directory index; (0, 0) when the image has none."""
        if index >= self.directory_count:
            return 0, 0
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def computed_checksum(self) -> int:
        """The image checksum as the loader's CheckSumMappedFile computes it: 16-bit words
        summed with carry, the checksum field itself left out, plus the file's length."""
        at = self.optional + self.CHECKSUM_AT
        # The folded sum is the words' sum modulo 0xFFFF (0xFFFF for a non-zero multiple), and
        # since 0x10000 is 1 modulo 0xFFFF, so is the whole image read as one little-endian number.
        image = int.from_bytes(bytes(self.data[:at]) + b"\0\0\0\0" + bytes(self.data[at + 4:]), "little")
        folded = image % 0xFFFF or (0xFFFF if image else 0)
        return (folded + len(self.data)) & 0xFFFFFFFF

    def size_needed(self) -> int:
        """The file length the section table and the signature table take: a shorter file has
        been cut off."""
        ends = [raw_offset + raw_size for _name, _vsize, _vaddress, raw_size, raw_offset in self.sections]
        offset, size = self.directory(SECURITY_DIRECTORY)
        if offset and size:
            ends.append(offset + size)
        return max(ends, default=0)

    def update_checksum(self):
        struct.pack_into("<I", self.data, self.optional + self.CHECKSUM_AT, self.computed_checksum())

    # --- sections and resources --------------------------------------------------------------
    def rva(self, address: int) -> int:
        for _name, virtual_size, virtual_address, raw_size, raw_offset in self.sections:
            if virtual_address <= address < virtual_address + max(virtual_size, raw_size):
                return raw_offset + address - virtual_address
        raise PeError(f"address 0x{address:x} lies in no section")

    def _resource_entries(self, directory: int, base: int):
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self.data, at)[0]
                name = bytes(self.data[at + 2:at + 2 + 2 * length]).decode("utf-16-le")
            yield name, target

    def resource(self, type_name: str, resource_id: int):
        """The bytes of resource type_name/resource_id (its first language), or None."""
        address, size = self.directory(RESOURCE_DIRECTORY)
        if not address or not size:
            return None
        try:
            base = self.rva(address)
            level = base
            for wanted in (type_name, resource_id, None):
                for name, target in self._resource_entries(level, base):
                    if wanted is None or name == wanted:
                        break
                else:
                    return None
                level = base + (target & 0x7FFFFFFF)
                if not target & 0x80000000:
                    break
            data_rva, data_size = struct.unpack_from("<II", self.data, level)
            start = self.rva(data_rva)
            if start + data_size > len(self.data):
                raise PeError(f"resource {type_name}/{resource_id} runs past the end of the file")
            return bytes(self.data[start:start + data_size])
        except struct.error as error:
            raise PeError(f"damaged resource directory ({error})") from None

    def signature_blob(self):
        """The PKCS#7 signature of the first WIN_CERTIFICATE entry, or None when unsigned."""
        offset, size = self.directory(SECURITY_DIRECTORY)
        if not offset or not size:
            return None
        if offset + size > len(self.data) or size < 8:
            raise PeError("the signature table runs past the end of the file")
        length, _revision, kind = struct.unpack_from("<IHH", self.data, offset)
        if kind != 2 or not 8 < length <= size:  # WIN_CERT_TYPE_PKCS_SIGNED_DATA
            raise PeError("the signature table holds no PKCS#7 signature")
        return bytes(self.data[offset + 8:offset + length])
