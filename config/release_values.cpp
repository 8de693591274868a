#include "config/release_values.h"

#include <cstdlib>

#include "config/ini_document.h"
#include "resources/resource_ids.h"

namespace config {
namespace {

constexpr DWORD kPayloadPresentBytes = 0x100000;  // a smaller archive resource is a placeholder

bool ResourceLargerThan(HMODULE module, UINT id, DWORD bytes) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"FILE");
    return info && ::SizeofResource(module, info) > bytes;
}

// The file header's time stamp. A module loaded as a data file has its low bits set and is
// mapped flat, but its headers lie at the start either way.
unsigned long ImageTimeStamp(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR(3));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return 0;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    return nt->Signature == IMAGE_NT_SIGNATURE ? nt->FileHeader.TimeDateStamp : 0;
}

}  // namespace

unsigned long DatabaseTimeValue(const std::wstring& time) {
    if (time.empty() || time.size() > 10) return 0;
    for (wchar_t c : time)
        if (c < L'0' || c > L'9') return 0;
    const unsigned long long value = std::wcstoull(time.c_str(), nullptr, 10);
    return value > 0xFFFFFFFFull ? 0 : static_cast<unsigned long>(value);
}

unsigned long ReleaseIdentity(const std::wstring& firstEngineTime, const std::wstring& secondEngineTime,
                              unsigned long fallback) {
    const unsigned long first = DatabaseTimeValue(firstEngineTime);
    const unsigned long second = DatabaseTimeValue(secondEngineTime);
    const unsigned long newest = first > second ? first : second;
    return newest ? newest : fallback;
}

ReleaseValues ReadReleaseValues(HMODULE module) {
    if (!module) module = ::GetModuleHandleW(nullptr);
    ReleaseValues release;
    // A delta release keeps 511 and 513 empty; its engines are those it carries steps for,
    // whatever their size (a day's patches are often smaller than the placeholder limit).
    release.delta = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_DELTA_MANIFEST), L"FILE") != nullptr;
    const DWORD present = release.delta ? 0 : kPayloadPresentBytes;
    if (ResourceLargerThan(module, release.delta ? IDR_BD_DELTA : IDR_BD_ARCHIVE, present))
        release.payloadFlags |= kPayloadFirstEngine;
    if (ResourceLargerThan(module, release.delta ? IDR_AVIRA_DELTA : IDR_AVIRA_ARCHIVE, present))
        release.payloadFlags |= kPayloadSecondEngine;
    CIniDocument times;
    times.LoadIniResource(IDR_TIMES, module);
    release.firstEngineTime = times.GetValue(L"UpdateTime", L"bd", L"0");
    release.secondEngineTime = times.GetValue(L"UpdateTime", L"avira", L"0");
    CIniDocument texts;
    texts.LoadIniResource(IDR_TEXTS, module);
    release.noReport = texts.GetIntValue(L"default", L"no_report", 0) != 0;
    release.identity =
        ReleaseIdentity(release.firstEngineTime, release.secondEngineTime, ImageTimeStamp(module));
    return release;
}

}  // namespace config
