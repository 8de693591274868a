#pragma once
// What the program does on 32-bit Windows XP SP3 in place of functions that system lacks.
// system/late_imports.cpp binds each named function at its first call and falls back to these
// when the export is missing; the program's other code calls the plain Win32 names. Each
// fallback has the signature and meaning of the function it stands in for.
#include <windows.h>

// The headers declare CancelIoEx for Vista targets only; its import-table slot is bound at the
// first call like the others (system/late_imports.cpp).
#if _WIN32_WINNT < 0x0600
extern "C" WINBASEAPI BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped);
#endif

namespace sys {

// RegGetValueW (Vista) from RegOpenKeyExW and RegQueryValueExW: the RRF_RT_* type filter
// (REG_DWORD and REG_QWORD of their exact size, a 4- or 8-byte REG_BINARY for RRF_RT_DWORD or
// RRF_RT_QWORD), strings always returned with their terminator, REG_EXPAND_SZ expanded (and
// reported as REG_SZ) unless RRF_NOEXPAND, and RRF_ZEROONFAILURE.
LONG WINAPI RegGetValueOnXp(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type,
                            PVOID data, LPDWORD bytes);

// RegDeleteKeyExW (Vista, XP x64): RegDeleteKeyW, which deletes the key of the process's own
// view. A system without RegDeleteKeyExW has only one view, so the view flags say nothing there.
LONG WINAPI RegDeleteKeyExOnXp(HKEY root, LPCWSTR subKey, REGSAM view, DWORD reserved);

// GetTickCount64 (Vista): GetTickCount carried on into 64 bits across its 49.7-day wrap.
ULONGLONG WINAPI GetTickCount64OnXp();

// Extends a 32-bit millisecond counter to 64 bits: every reading after the first counts
// forward by the 32-bit distance from the latest one, so the value keeps rising across the
// counter's wrap as long as readings come less than 49.7 days apart. Safe from any thread; the
// values all threads get rise in the order they were taken.
class CTickExtender {
public:
    using TickSource = DWORD(WINAPI*)();
    constexpr explicit CTickExtender(TickSource source) : source_(source) {}
    ULONGLONG Now();

private:
    TickSource source_;
    // The latest value given out; its low half is the counter reading it came from.
    alignas(8) ULONGLONG latest_ = 0;
};

// IsOS from shlwapi's ordinal 437: before Vista shlwapi exports it by that ordinal only.
BOOL WINAPI IsOSByOrdinal(DWORD os);

// CancelIoEx (Vista): XP has no call that reaches I/O another thread issued, so nothing is
// cancelled there; FALSE with ERROR_CALL_NOT_IMPLEMENTED.
BOOL WINAPI CancelIoExOnXp(HANDLE file, LPOVERLAPPED overlapped);

}  // namespace sys
