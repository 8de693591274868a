/*
 * Builds the tray program's path from the registered suite folder. ReadSuiteTrayPath only fetches
 * the stored value; SuiteTrayPathFor applies the length rule and adds the fixed tail.
 */
#include "config/suite_tray_path.h"

#include <windows.h>
// clang-format off
#include <shlwapi.h>
// clang-format on

#include <cwchar>

#include "config/app_paths.h"

namespace config {
namespace {

constexpr DWORD kTrayPathBufferBytes = 520;
constexpr size_t kFolderLimit = kTrayPathBufferBytes / sizeof(wchar_t);  // 260 with the terminator

}  // namespace

std::wstring SuiteTrayPathFor(const std::wstring& folder) {
    if (folder.empty() || folder.size() >= kFolderLimit) return {};
    std::wstring path = folder;
    if (path.back() != L'\\') {
        // 259 characters without a final backslash fail, as 259 + 1 reaches 260; 258 pass, and so
        // do 259 that already end with one.
        if (path.size() + 1 >= kFolderLimit) return {};
        path += L'\\';
    }
    return path + L"safemon\\Rerevurev.exe";
}

std::wstring ReadSuiteTrayPath() {
    // The extra element stays zero, so even a completely filled buffer is terminated; it reads as
    // 260 characters, which SuiteTrayPathFor rejects.
    wchar_t folder[kFolderLimit + 1] = {};
    DWORD bytes = kTrayPathBufferBytes;
    DWORD type = 0;
    if (::SHGetValueW(HKEY_LOCAL_MACHINE, kAppPathsKey, L"Path", &type, folder, &bytes) != ERROR_SUCCESS)
        return {};
    return SuiteTrayPathFor(std::wstring(folder, wcsnlen(folder, kFolderLimit)));
}

}  // namespace config
