/*
 * Puts two Office install roots into the registry and an OFFICE12 folder on disk, giving tests a
 * known machine state to read.
 */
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
    // TRUE creates the common files folder when it is missing. The directory call makes the levels
    // in between and its result is ignored, so an existing folder does no harm.
    wchar_t common[MAX_PATH];
    if (::SHGetSpecialFolderPathW(nullptr, common, CSIDL_PROGRAM_FILES_COMMON, TRUE))
        ::SHCreateDirectoryExW(nullptr, (std::wstring(common) + L"\\Microsoft Shared\\OFFICE12").c_str(),
                               nullptr);
}

}  // namespace test
}  // namespace install
