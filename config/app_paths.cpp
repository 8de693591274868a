/*
 * Looks up the suite's folder in the registry and turns each failure on the way into an empty
 * string.
 */
#include "config/app_paths.h"

#include <windows.h>
#include <shlwapi.h>

#include "framework/unique_handle.h"

namespace config {

std::wstring ReadRegisteredSuiteFolder() {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) !=
        ERROR_SUCCESS)
        return {};
    wchar_t folder[MAX_PATH] = {};
    // One character is held back so that the zeroed last element ends a value stored without its
    // terminator.
    DWORD bytes = sizeof(folder) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), L"Path", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    if (!::PathFileExistsW(folder)) return {};
    return folder;
}

}  // namespace config
