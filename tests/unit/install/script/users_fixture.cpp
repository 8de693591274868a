/*
 * Builds user hives without logging a user on: keys are written under temporary templates in HKLM,
 * saved to hive files and removed again. The profile list entries that point to those files are
 * written last.
 */
#include "users_fixture.h"

#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "actions_fixture.h"

namespace install {
namespace test {
namespace {

constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";

// RegSaveKeyW does not overwrite, so a hive file left by an earlier run is deleted first. If the
// template key cannot be opened, no hive is written.
void SaveTemplateAsHive(const std::wstring& templateKey, const std::wstring& hiveFile) {
    ::SHCreateDirectoryExW(nullptr, hiveFile.substr(0, hiveFile.find_last_of(L'\\')).c_str(), nullptr);
    ::DeleteFileW(hiveFile.c_str());
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, templateKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return;
    ::RegSaveKeyW(key.get(), hiveFile.c_str(), nullptr);
    // The handle is closed before the template tree is deleted, so nothing still refers to the
    // key.
    key.reset();
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, templateKey.c_str());
}

}  // namespace

void PrepareSecondProfile() {
    // Saving a hive needs the backup privilege, so this has to come before the first
    // SaveTemplateAsHive.
    EnableHivePrivilegesForTest();
    const std::wstring profile = kSecondProfile;
    WriteText(HKEY_LOCAL_MACHINE,
              L"SOFTWARE\\VdbHiveTemplate\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User "
              L"Shell Folders",
              L"Desktop", L"%USERPROFILE%\\Desktop", REG_EXPAND_SZ);
    // A value for the script's deleteval entry to remove from this profile.
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbHiveTemplate\\Software\\VdbPerUser", L"Old", L"1");
    SaveTemplateAsHive(L"SOFTWARE\\VdbHiveTemplate", profile + L"\\NTUSER.dat");
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbClassesTemplate\\Placeholder", L"v", L"1");
    SaveTemplateAsHive(L"SOFTWARE\\VdbClassesTemplate",
                       profile + L"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat");

    WriteText(HKEY_LOCAL_MACHINE, std::wstring(kProfileList) + kSecondUser, L"ProfileImagePath",
              L"%SystemDrive%\\users\\second", REG_EXPAND_SZ);
    WriteText(HKEY_LOCAL_MACHINE, std::wstring(kProfileList) + kServiceAccount, L"ProfileImagePath",
              L"C:\\windows\\ServiceProfiles\\LocalService", REG_EXPAND_SZ);
}

}  // namespace test
}  // namespace install
