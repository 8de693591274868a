#pragma once
// The two lines of the main window that say which signature database this program carries:
// the engine's name filled into the language's "vdb_ver_format", and the embedded database
// date.
#include <cstdint>
#include <string>

namespace windows {

struct DatabaseLines {
    std::wstring name;
    std::wstring date;
};

// Both lines are empty when format is empty or no engine is carried (payload flags bits 0
// and 1, the first engine winning). The date is the engine's time (decimal seconds since
// 1970-01-01 UTC) as local "YYYY-MM-DD"; empty for an empty time or "0".
DatabaseLines MakeDatabaseLines(const std::wstring& format, uint32_t payloadFlags,
                                const std::wstring& firstEngineTime, const std::wstring& secondEngineTime);

// "%4d-%02d-%02d" of the local date of a time in seconds since 1970-01-01 UTC; empty when the
// system cannot convert it.
std::wstring LocalDateOf(unsigned long long secondsSince1970);

}  // namespace windows
