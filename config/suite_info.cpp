/*
 * Collects the facts about the installed suite into one shared record. DetectSuite stores the
 * suite folder first, because the paths of the version file, config.ini and the base library are
 * all built from it. A step that fails leaves its field empty and the next one still runs. The
 * record has no lock, so detection must be over before other threads read it.
 */
#include "config/suite_info.h"

#include <windows.h>
// clang-format off
#include <shlwapi.h>
// clang-format on

#include <cwchar>

#include "config/app_paths.h"
#include "config/machine_id.h"
#include "config/suite_library.h"
#include "config/suite_tray_path.h"
#include "framework/file_version.h"
#include "framework/run_log.h"

namespace config {
namespace {

// An odd size: 519 bytes hold 259 whole characters and one byte more, and the buffer below has 519
// / 2 + 1 = 260 elements.
constexpr DWORD kFolderBufferBytes = 519;
constexpr DWORD kConfigValueChars = 1000;
constexpr size_t kMachineIdChars = 100;

std::wstring InSuiteFolder(const std::wstring& folder, const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    // PathCombineW returns null when the result would not fit MAX_PATH; the empty string then
    // tells the caller that there is no such file.
    if (folder.empty() || !::PathCombineW(path, folder.c_str(), name)) return {};
    return path;
}

// A missing section or key gives fallback; a value longer than 999 characters is cut.
std::wstring ReadConfigValue(const std::wstring& configIni, const wchar_t* key, const wchar_t* fallback) {
    wchar_t value[kConfigValueChars] = {};
    ::GetPrivateProfileStringW(L"UI", key, fallback, value, kConfigValueChars, configIni.c_str());
    return value;
}

// The base library's record first; the system's own answer when the library cannot give one.
void ReadOsVersion(DWORD& major, DWORD& minor) {
    OSVERSIONINFOEXW extended;
    if (QuerySuiteOsVersion(extended)) {
        major = extended.dwMajorVersion;
        minor = extended.dwMinorVersion;
        return;
    }
    OSVERSIONINFOW plain = {};
    plain.dwOSVersionInfoSize = sizeof(plain);
    // From Windows 8.1 on, this call reports 6.2 to a program whose manifest does not name the
    // newer system.
    if (::GetVersionExW(&plain)) {
        major = plain.dwMajorVersion;
        minor = plain.dwMinorVersion;
    } else {
        major = minor = 0;
    }
}

std::wstring FormatOsDescription(DWORD major, DWORD minor) {
    wchar_t text[64];
    // Version 6.1 seen from a 32-bit process on 64-bit Windows gives "6.1-x64". _snwprintf writes
    // no terminator when the text fills the buffer, hence the next line.
    _snwprintf(text, 64, L"%lu.%lu-%ls", major, minor, ::IsOS(OS_WOW6432) ? L"x64" : L"x86");
    text[63] = L'\0';
    return text;
}

}  // namespace

CSuiteInfo& SuiteInfo() {
    static CSuiteInfo info;
    return info;
}

std::wstring ReadStoredSuiteFolder() {
    wchar_t folder[kFolderBufferBytes / sizeof(wchar_t) + 1] = {};
    DWORD bytes = kFolderBufferBytes;
    DWORD type = 0;
    // A value too long for the buffer makes the call fail, so it reads as missing instead of being
    // cut to a wrong folder.
    if (::SHGetValueW(HKEY_LOCAL_MACHINE, kAppPathsKey, L"Path", &type, folder, &bytes) != ERROR_SUCCESS)
        return {};
    return std::wstring(folder, wcsnlen(folder, ARRAYSIZE(folder) - 1));
}

void DetectSuite(bool storeMachineId) {
    CSuiteInfo& info = SuiteInfo();
    info.suiteFolder = ReadStoredSuiteFolder();
    // Cleared first so that a repeated detection keeps no fact from an earlier run when a step
    // fails.
    info.machineId.clear();
    info.suiteVersion.clear();
    info.suiteLanguage.clear();
    info.osDescription.clear();
    info.suiteChannel.clear();
    fw::LogStep(L"detect: suite folder \"%ls\"", info.suiteFolder.c_str());
    fw::LogStep(L"detect: tray path \"%ls\"", ReadSuiteTrayPath().c_str());

    const std::wstring machineId = GetMachineId(kMachineIdChars, storeMachineId);
    if (!machineId.empty()) info.machineId = machineId;
    fw::LogStep(L"detect: machine identifier \"%ls\"", info.machineId.c_str());

    const std::wstring zazaz = InSuiteFolder(info.suiteFolder, L"ZaZaz.dll");
    if (!zazaz.empty()) info.suiteVersion = fw::GetFileVersionString(zazaz);
    fw::LogStep(L"detect: suite version \"%ls\"", info.suiteVersion.c_str());

    const std::wstring configIni = InSuiteFolder(info.suiteFolder, L"config.ini");
    // Without this test a missing file would yield the fallback "en", and the language would no
    // longer show that config.ini is absent.
    if (!configIni.empty() && ::PathFileExistsW(configIni.c_str())) {
        info.suiteLanguage = ReadConfigValue(configIni, L"language", L"en");
        info.suiteChannel = ReadConfigValue(configIni, L"channel", L"");
    }
    fw::LogStep(L"detect: suite language \"%ls\", channel \"%ls\"", info.suiteLanguage.c_str(),
                info.suiteChannel.c_str());

    // This may load the library, whose path comes from the suiteFolder stored above.
    const bool library = IsSuiteLibraryAvailable();
    fw::LogStep(L"detect: suite base library %ls", library ? L"loaded" : L"unavailable");

    DWORD major = 0, minor = 0;
    ReadOsVersion(major, minor);
    info.osDescription = FormatOsDescription(major, minor);
    fw::LogStep(L"detect: OS \"%ls\"", info.osDescription.c_str());
}

}  // namespace config
