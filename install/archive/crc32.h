#pragma once
// CRC-32 (IEEE 802.3, the checksum 7z archives keep for every item), to tell whether a staged
// file is still the one the archive held.
#include <cstddef>
#include <cstdint>
#include <string>

namespace install {

// Continues crc (0 to start) over size bytes of data.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

// Size and CRC-32 of a whole file; false when it cannot be read.
bool FileSizeAndCrc(const std::wstring& path, uint64_t& size, uint32_t& crc);

}  // namespace install
