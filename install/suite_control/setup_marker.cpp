/*
 * Keeps one registry value under config::kAppPathsKey as a sign that outlives the process. One
 * function writes it, one removes it and tidies up the key, and one tests for it. They share
 * nothing but the registry and open the key anew in the 32-bit view, so KEY_WOW64_32KEY has to
 * stay in each call or they would stop meeting at the same key.
 */
#include "install/suite_control/setup_marker.h"

#include <windows.h>

#include "config/app_paths.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"

namespace install {
namespace {

constexpr wchar_t kMarkerName[] = L"SetupKilled";

}  // namespace

bool SetSetupMarker(uint32_t payloadFlags) {
    fw::UniqueHkey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0, nullptr, 0,
                          KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD data = payloadFlags;
    const bool set = ::RegSetValueExW(key.get(), kMarkerName, 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
    fw::LogStep(L"setup marker %ls", set ? L"set" : L"cannot be set");
    return set;
}

void RemoveSetupMarker() {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0,
                        KEY_SET_VALUE | KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return;
    // Without the marker the key is left as it is, even when it is empty.
    if (::RegQueryValueExW(key.get(), kMarkerName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    ::RegDeleteValueW(key.get(), kMarkerName);
    wchar_t name[16];
    DWORD length = ARRAYSIZE(name);
    // A longer name does not fit and gives ERROR_MORE_DATA, which still means that a value is
    // left, so the key stays.
    const LONG first = ::RegEnumValueW(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    key.reset();
    if (first == ERROR_NO_MORE_ITEMS)
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, KEY_WOW64_32KEY, 0);
    fw::LogStep(L"setup marker removed");
}

bool IsSetupMarkerSet() {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                        key.put()) != ERROR_SUCCESS)
        return false;
    // Presence alone counts; a marker holding 0 is set too.
    return ::RegQueryValueExW(key.get(), kMarkerName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace install
