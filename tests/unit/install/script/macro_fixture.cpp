#include "macro_fixture.h"

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "actions_fixture.h"

namespace install {
namespace test {

void PrepareMacroMachine() {
    // One with the trailing backslash that the table drops, one without.
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Office\\14.0\\Word\\InstallRoot", L"Path",
              std::wstring(kWord2010Folder) + L"\\");
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Office\\9.0\\Common\\InstallRoot", L"Path",
              kOffice2000Folder);
    // On 32-bit Windows both views are one: a 64-bit entry would overwrite the one above.
    if (OnWow64())
        WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Office\\14.0\\Word\\InstallRoot", L"Path",
                  kWord2010x64Folder, REG_SZ, KEY_WOW64_64KEY);
    wchar_t common[MAX_PATH];
    if (::SHGetSpecialFolderPathW(nullptr, common, CSIDL_PROGRAM_FILES_COMMON, TRUE))
        ::SHCreateDirectoryExW(nullptr, (std::wstring(common) + L"\\Microsoft Shared\\OFFICE12").c_str(),
                               nullptr);
}

}  // namespace test
}  // namespace install
