/*
 * Fills the one process-wide configuration object and answers text lookups from it. Load reads the
 * texts first, since the error link, the report setting, the language choice and the string table
 * depend on them, then takes the times and the release values. GetString and GetInt read the
 * string table of the active language and fall back to the English section.
 */
#include "config/installer_config.h"

#include "config/app_paths.h"
#include "config/language.h"
#include "framework/unique_handle.h"
#include "resources/resource_ids.h"

namespace config {
namespace {

bool IsEssentialEdition() {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarvoHalvex", 0,
                        KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return false;
    wchar_t edition[64] = {};
    // Holds back one character of the zeroed buffer, because a registry string may be stored
    // without its terminator. A value too long for the rest makes the query fail and counts as not
    // essential.
    DWORD bytes = sizeof(edition) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), L"Edition", nullptr, &type, reinterpret_cast<BYTE*>(edition), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    return ::lstrcmpiW(edition, L"Essential") == 0;
}

}  // namespace

bool CInstallerConfig::Load(HMODULE module) {
    if (!module) module = ::GetModuleHandleW(nullptr);
    texts.LoadIniResource(IDR_TEXTS, module);  // a failed parse shows up as a missing language section
    errorLink = texts.GetValue(L"default", L"err_link", L"");
    noReport = texts.GetIntValue(L"default", L"no_report", 0) != 0;
    language.clear();
    suiteFolder = ReadRegisteredSuiteFolder();
    suiteInstalled = !suiteFolder.empty();
    language = suiteInstalled ? ChooseLanguageForInstalledSuite()
                              : ChooseLanguageForUser(texts, ::GetUserDefaultUILanguage());
    // Load only raises this flag, so one that is already set stays set.
    if (suiteInstalled && IsEssentialEdition()) essentialEdition = true;

    times.LoadIniResource(IDR_TIMES, module);
    AdoptRelease(ReadReleaseValues(module));

    // SelectSection empties strings when the language has no section; activeLanguage then keeps
    // its earlier value and GetString answers in English.
    loadResult = texts.SelectSection(language, strings);
    if (loadResult) activeLanguage = language;
    return loadResult;
}

void CInstallerConfig::AdoptRelease(const ReleaseValues& release) {
    payloadFlags = release.payloadFlags;
    deltaRelease = release.delta;
    firstEngineTime = release.firstEngineTime;
    secondEngineTime = release.secondEngineTime;
    releaseIdentity = release.identity;
    if (release.noReport) noReport = true;
}

CInstallerConfig& Config() {
    // Built on the first call. C++ makes that construction thread-safe, but not later changes to
    // the members.
    static CInstallerConfig config;
    return config;
}

std::wstring GetString(const std::wstring& key) {
    const IniSection& strings = Config().strings;
    auto it = strings.find(key);
    if (it != strings.end() && !it->second.empty()) return it->second;
    // A text a translation lacks is said in English rather than left blank.
    return Config().texts.GetValue(kFallbackLanguage, key, L"");
}

int GetInt(const std::wstring& key) { return ParseLeadingInt(GetString(key)); }

std::wstring GetStringOrEnglish(const std::wstring& key) { return GetString(key); }

}  // namespace config
