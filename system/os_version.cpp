/*
 * Answers which Windows this is, from sources that can disagree. The simple predicates ask
 * GetVersionExW at each call, except IsXpOrLater, which repeats the answer taken at program start.
 * IdentifyWindows combines the extended version, the kernel file's version and the native
 * architecture into facts that ClassifyWindows turns into a small code. The overloads that take
 * their facts as arguments make no system calls, so the rules can be followed apart from the
 * machine.
 */
#include "system/os_version.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>

#include "framework/file_version.h"
#include "framework/unique_handle.h"
#include "system/ntdll_functions.h"

namespace sys {
namespace {

// The low word holds the major version in its low byte and the minor in its high byte: 0x0105 is
// 5.1.
OsVersion FromGetVersion() {
    const DWORD packed = ::GetVersion();
    return {LOBYTE(LOWORD(packed)), HIBYTE(LOWORD(packed))};
}

// Kept from program start: callers compare against the answer of that moment.
const bool kXpOrLaterAtStart = IsXpOrLater(FromGetVersion());

bool IsAmd64OrIa64(WORD architecture) {
    return architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64;
}

// RtlGetVersion is not shimmed the way GetVersionExW is; GetVersionExW when ntdll lacks it.
bool ReadExtendedVersion(OSVERSIONINFOEXW& info) {
    info = {};
    // The larger structure size asks for the extended fields as well: product type, suite mask and
    // service pack.
    info.dwOSVersionInfoSize = sizeof(info);
    if (::RtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&info)) == 0) return true;
    // Cleared again so that nothing from the failed attempt is mixed into the second answer.
    info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
}

DWORD ServicePackFromRegistry() {
    wchar_t csd[128] = {};
    DWORD bytes = sizeof(csd) - sizeof(wchar_t);
    DWORD type = 0;
    if (::SHGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"CSDVersion",
                      &type, csd, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return 0;
    return ServicePackFromCsdVersion(csd);
}

}  // namespace

OsVersion ReportedOsVersion() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!::GetVersionExW(&info)) return {};
    return {info.dwMajorVersion, info.dwMinorVersion};
}

// 5.0 fails, while 5.1, 5.2 and everything from 6.0 on pass.
bool IsXpOrLater(const OsVersion& v) { return v.major > 5 || (v.major == 5 && v.minor != 0); }
bool IsVistaOrLater(const OsVersion& v) { return v.major > 5; }
bool IsWindowsXp(const OsVersion& v) { return v.major == 5 && v.minor == 1; }
bool IsVersion52(const OsVersion& v) { return v.major == 5 && v.minor == 2; }
// The two numbers are tested separately: 6.2 passes, 6.1 and 10.0 do not.
bool IsMinorAbove1(const OsVersion& v) { return v.major > 5 && v.minor > 1; }

bool IsXpOrLater() { return kXpOrLaterAtStart; }
bool IsVistaOrLater() { return IsVistaOrLater(ReportedOsVersion()); }
bool IsWindowsXp() { return IsWindowsXp(ReportedOsVersion()); }
bool IsVersion52() { return IsVersion52(ReportedOsVersion()); }
bool IsMinorAbove1() { return IsMinorAbove1(ReportedOsVersion()); }
bool IsXpFamily() { return IdentifyWindows(nullptr, nullptr, nullptr) == 2; }
bool IsSupportedWindows() { return IsXpOrLater() && !IsVersion52(); }

WORD NativeProcessorArchitecture() {
    SYSTEM_INFO info = {};
    ::GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture;
}

// On AMD64 and IA64 the answer is yes from 6.1 on; on other architectures it is yes for every
// version but 5.2. The version arrives packed, so 0x00060001 means 6.1. An unknown version gives
// no.
bool NeedsSelfProtectionLift(WORD nativeArchitecture, bool haveVersion, DWORD productVersionMs) {
    if (!haveVersion) return false;
    const DWORD major = HIWORD(productVersionMs), minor = LOWORD(productVersionMs);
    if (IsAmd64OrIa64(nativeArchitecture)) return major >= 6 && !(major == 6 && minor == 0);
    return !(major == 5 && minor == 2);
}

bool NeedsSelfProtectionLift() {
    // Not initialised, so its fields may be read only when GetFixedFileInfo succeeded.
    VS_FIXEDFILEINFO info;
    const bool haveVersion = fw::GetFixedFileInfo(L"kernel32.dll", info);
    return NeedsSelfProtectionLift(NativeProcessorArchitecture(), haveVersion,
                                   haveVersion ? info.dwProductVersionMS : 0);
}

// The embedded suite bit overrides everything else, and 0 stands for any combination not listed,
// 10.0 included. A 5.2 workstation on AMD64 shares code 2 with 5.1. From 6.0 on the product type
// decides: 6.1 is 5 for a workstation and 7 for a server.
int ClassifyWindows(const WindowsFacts& f) {
    if (f.suiteMask & VER_SUITE_EMBEDDEDNT) return 0;
    const bool workstation = f.productType == VER_NT_WORKSTATION;
    const bool server = f.productType == VER_NT_SERVER || f.productType == VER_NT_DOMAIN_CONTROLLER;
    if (f.major == 5) {
        if (f.minor == 0) return 1;
        if (f.minor == 1) return 2;
        if (f.minor == 2) return workstation && f.nativeArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? 2 : 4;
    }
    if (f.major == 6) {
        if (f.minor == 0) return workstation ? 3 : server ? 6 : 0;
        if (f.minor == 1) return workstation ? 5 : server ? 7 : 0;
        if (f.minor == 2) return workstation ? 8 : 0;
        if (f.minor == 3) return workstation ? 9 : 0;
    }
    return 0;
}

DWORD ServicePackFromCsdVersion(const wchar_t* csdVersion) {
    static const wchar_t kPrefix[] = L"Service Pack ";
    const size_t prefixLength = ARRAYSIZE(kPrefix) - 1;
    if (!csdVersion || wcsncmp(csdVersion, kPrefix, prefixLength) != 0) return 0;
    // Reading stops at the first character that is not a digit, so "Service Pack 2, v.1" gives 2.
    return wcstoul(csdVersion + prefixLength, nullptr, 10);
}

int IdentifyWindows(DWORD* major, DWORD* minor, DWORD* servicePack) {
    OSVERSIONINFOEXW reported;
    const bool haveReported = ReadExtendedVersion(reported);
    WindowsFacts facts;
    facts.nativeArchitecture = NativeProcessorArchitecture();
    DWORD pack = 0;
    if (haveReported) {
        facts.major = reported.dwMajorVersion;
        facts.minor = reported.dwMinorVersion;
        facts.productType = reported.wProductType;
        facts.suiteMask = reported.wSuiteMask;
        pack = reported.wServicePackMajor;
    }

    wchar_t kernel[MAX_PATH] = {};
    DWORD fileHigh = 0, fileLow = 0;
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, SHGFP_TYPE_CURRENT, kernel)) &&
        ::PathAppendW(kernel, L"ntoskrnl.exe") && fw::GetFileVersionPair(kernel, fileHigh, fileLow)) {
        const DWORD fileMajor = HIWORD(fileHigh), fileMinor = LOWORD(fileHigh);
        // The kernel file wins only when its version is higher: reported 6.1 against a file of 6.3
        // compares 61 with 63 and takes 6.3. The weighting keeps versions in order as long as
        // minor stays below 10. Product type and suite mask still come from the report.
        if (facts.major * 10 + facts.minor < fileMajor * 10 + fileMinor) {
            facts.major = fileMajor;
            facts.minor = fileMinor;
            // The reported service pack belongs to the version just replaced, so the pack is read
            // from the registry instead.
            pack = ServicePackFromRegistry();
        }
    }
    if (major) *major = facts.major;
    if (minor) *minor = facts.minor;
    if (servicePack) *servicePack = pack;
    return ClassifyWindows(facts);
}

}  // namespace sys
