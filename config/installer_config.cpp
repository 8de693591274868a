#include "config/installer_config.h"

#include "config/app_paths.h"
#include "config/language.h"
#include "framework/unique_handle.h"
#include "resources/resource_ids.h"

namespace config {
namespace {

constexpr DWORD kPayloadPresentBytes = 0x100000;

bool ResourceLargerThan(HMODULE module, UINT id, DWORD bytes) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"FILE");
    return info && ::SizeofResource(module, info) > bytes;
}

bool IsEssentialEdition() {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarvoHalvex", 0,
                        KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return false;
    wchar_t edition[64] = {};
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
    if (suiteInstalled && IsEssentialEdition()) essentialEdition = true;

    // A delta release keeps 511 and 513 empty; its engines are those it carries steps for,
    // whatever their size (a day's patches are often smaller than the placeholder limit).
    deltaRelease = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_DELTA_MANIFEST), L"FILE") != nullptr;
    const DWORD present = deltaRelease ? 0 : kPayloadPresentBytes;
    payloadFlags = 0;
    if (ResourceLargerThan(module, deltaRelease ? IDR_BD_DELTA : IDR_BD_ARCHIVE, present))
        payloadFlags |= kPayloadFirstEngine;
    if (ResourceLargerThan(module, deltaRelease ? IDR_AVIRA_DELTA : IDR_AVIRA_ARCHIVE, present))
        payloadFlags |= kPayloadSecondEngine;

    times.LoadIniResource(IDR_TIMES, module);
    firstEngineTime = times.GetValue(L"UpdateTime", L"bd", L"0");
    secondEngineTime = times.GetValue(L"UpdateTime", L"avira", L"0");

    loadResult = texts.SelectSection(language, strings);
    if (loadResult) activeLanguage = language;
    return loadResult;
}

CInstallerConfig& Config() {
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
