/*
 * Turns the payload flags and an engine's time stamp into two display lines. MakeDatabaseLines
 * picks the engine, fills its name into the language's format once TakesOneString has accepted
 * that format, and has LocalDateOf turn the decimal seconds into a local date.
 */
#include "windows/database_lines.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>

#include "config/installer_config.h"
#include "skin/format_text.h"

namespace windows {
namespace {

// 369 years with 89 leap days are 134774 days of 86400 seconds.
constexpr unsigned long long kSecondsFrom1601To1970 = 11644473600ULL;
// A FILETIME counts steps of 100 nanoseconds.
constexpr unsigned long long kFileTimeUnitsPerSecond = 10000000ULL;

std::wstring Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = skin::FormatTextV(format, args);
    va_end(args);
    return text;
}

// The format is text of the language section, passed one argument: anything but "%%" and at
// most one "%s" would read past it, so such a format is shown as it stands.
bool TakesOneString(const std::wstring& format) {
    int strings = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') continue;
        if (i + 1 >= format.size()) return false;
        // Steps past the character after the percent sign, so the second half of "%%" does not
        // start a new field. "100%% %s" passes, as does a text without fields; "%d", "%5s", a
        // second "%s" or a lone "%" at the end fail.
        const wchar_t next = format[++i];
        if (next == L'%') continue;
        if (next != L's' || ++strings > 1) return false;
    }
    return true;
}

}  // namespace

std::wstring LocalDateOf(unsigned long long secondsSince1970) {
    // Second 0 becomes 116444736000000000 units, which is 1970-01-01 UTC; the two halves then go
    // into the FILETIME.
    const unsigned long long units = (secondsSince1970 + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond;
    FILETIME utc = {static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
    FILETIME local;
    SYSTEMTIME date;
    if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &date)) return {};
    wchar_t text[32];
    _snwprintf(text, ARRAYSIZE(text), L"%4d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

DatabaseLines MakeDatabaseLines(const std::wstring& format, uint32_t payloadFlags,
                                const std::wstring& firstEngineTime, const std::wstring& secondEngineTime) {
    DatabaseLines lines;
    if (format.empty()) return lines;
    // Both pointers are set together in each branch that goes on, so time is never null below.
    const wchar_t* engine = nullptr;
    const std::wstring* time = nullptr;
    if (payloadFlags & config::kPayloadFirstEngine) {
        engine = L"Bitdefender";
        time = &firstEngineTime;
    } else if (payloadFlags & config::kPayloadSecondEngine) {
        engine = L"Avira";
        time = &secondEngineTime;
    } else {
        return lines;
    }
    lines.name = TakesOneString(format) ? Format(format.c_str(), engine) : format;
    // Without this test a time of "0" would show as a date around 1970 instead of a blank line.
    if (!time->empty() && *time != L"0") lines.date = LocalDateOf(wcstoull(time->c_str(), nullptr, 10));
    return lines;
}

}  // namespace windows
