/*
 * Computes CRC-32 with lookup tables built on first use, for memory blocks and whole files.
 * FileSizeAndCrc feeds a file through Crc32Update one buffer at a time, passing each result into
 * the next call.
 */
#include "install/archive/crc32.h"

#include <windows.h>

#include <vector>

#include "framework/unique_handle.h"

namespace install {
namespace {

// Slicing by eight: eight bytes per step through eight tables, several times faster than a
// byte at a time; the sets it checks are hundreds of megabytes.
struct Crc32Tables {
    uint32_t entries[8][256];
    Crc32Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[0][i] = value;
        }
        // entries[t][i] is the effect of byte i followed by t zero bytes, each table derived from
        // the one before.
        for (uint32_t i = 0; i < 256; ++i)
            for (int t = 1; t < 8; ++t)
                entries[t][i] = (entries[t - 1][i] >> 8) ^ entries[0][entries[t - 1][i] & 0xFF];
    }
};

const Crc32Tables& Tables() {
    static const Crc32Tables tables;
    return tables;
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    const auto& t = Tables().entries;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Undoes the inversion applied on return, so checksumming "ab" and then "c" equals
    // checksumming "abc" at once.
    crc = ~crc;
    for (; size >= 8; size -= 8, bytes += 8) {
        const uint32_t low =
            crc ^ (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
        const uint32_t high =
            bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
        // The earliest byte has seven more after it in the step and so uses t[7]; the last uses
        // t[0].
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    // Handles the 0 to 7 bytes left over: 19 bytes take two steps of eight and three single ones.
    for (; size; --size, ++bytes) crc = t[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool FileSizeAndCrc(const std::wstring& path, uint64_t& size, uint32_t& crc) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    std::vector<unsigned char> buffer(1 << 20);
    size = 0;
    crc = 0;
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return false;
        // A successful read of zero bytes marks the end of the file; an empty file yields size 0
        // and CRC 0.
        if (read == 0) return true;
        crc = Crc32Update(crc, buffer.data(), read);
        size += read;
    }
}

}  // namespace install
