#pragma once
// The text files of the staging folder: UTF-16 with a byte-order mark, one record a line,
// each line ended by "\r\n". Whatever is read back is checked as outside input: the folder
// may hold a torn write, a damaged sector or a file planted there.
#include <string>
#include <vector>

namespace install {

// Writes text under path + ".tmp", flushes it and renames it over path (write-through).
bool WriteTextWhole(const std::wstring& path, const std::wstring& text);

// The lines of path without their "\r\n"; false when it cannot be read, is larger than a
// staging record can be, has an odd length or a line longer than kMaxRecordLine. A last line
// without "\r\n" (a write cut short) is dropped with allowTornTail, else refused.
constexpr size_t kMaxRecordLine = 1024;
bool ReadRecordLines(const std::wstring& path, bool allowTornTail, std::vector<std::wstring>& lines);

// An item path as this program writes it: below the engine root, "\" only, no empty, dotted
// or rooted component, no drive or stream, shorter than MAX_PATH.
bool IsStoredItemPath(const std::wstring& item);

}  // namespace install
