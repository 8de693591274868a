// The small fallbacks of xp_fallbacks.h; the registry read has a file of its own.
#include "system/xp_fallbacks.h"

#include "system/system_library.h"

namespace sys {
namespace {

DWORD WINAPI ReadTickCount() { return ::GetTickCount(); }

// Constant-initialised: the C runtime's thread library may ask for the tick before any
// constructor of ours has run.
CTickExtender systemTick(&ReadTickCount);

// Shell's IsOS before Vista has no name, only this ordinal.
constexpr WORD kIsOsOrdinal = 437;

}  // namespace

ULONGLONG CTickExtender::Now() {
    for (;;) {
        // A compare-exchange that changes nothing is an atomic 64-bit read on 32-bit x86.
        const ULONGLONG seen = __sync_val_compare_and_swap(&latest_, 0, 0);
        // Read after seen: the distance from seen's reading is how far the counter moved.
        const DWORD tick = source_();
        const ULONGLONG next = seen + static_cast<DWORD>(tick - static_cast<DWORD>(seen));
        // Another thread stored a newer value in between: read again, so that no value older
        // than one already given out is stored.
        if (__sync_bool_compare_and_swap(&latest_, seen, next)) return next;
    }
}

ULONGLONG WINAPI GetTickCount64OnXp() { return systemTick.Now(); }

BOOL WINAPI CancelIoExOnXp(HANDLE, LPOVERLAPPED) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

LONG WINAPI RegDeleteKeyExOnXp(HKEY root, LPCWSTR subKey, REGSAM, DWORD) {
    return ::RegDeleteKeyW(root, subKey);
}

BOOL WINAPI IsOSByOrdinal(DWORD os) {
    using IsOsFunction = BOOL(WINAPI*)(DWORD);
    const fw::UniqueModule shlwapi = LoadSystemLibrary(L"shlwapi.dll");
    auto isOs =
        shlwapi
            ? reinterpret_cast<IsOsFunction>(::GetProcAddress(shlwapi.get(), MAKEINTRESOURCEA(kIsOsOrdinal)))
            : nullptr;
    return isOs ? isOs(os) : FALSE;
}

}  // namespace sys
