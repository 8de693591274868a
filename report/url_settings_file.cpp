/*
 * Finds the settings file in two attempts: the folder that the suite's localisation library names
 * for its language, then a fixed default folder. AskSuiteLanguageFolder loads that library for one
 * question and lets go of it before returning. Its failures come back as an empty string, which
 * sends FindUrlSettingsFile on to the default.
 */
#include "report/url_settings_file.h"

#include <windows.h>
#include <shlwapi.h>

#include "framework/com_ptr.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "report/launch_hooks.h"
#include "report/suite_i18n.h"

namespace report {
namespace {

constexpr wchar_t kSettingsFileName[] = L"UrlSettings.dll.locale";

std::wstring Combine(const std::wstring& folder, const wchar_t* more) {
    wchar_t joined[MAX_PATH] = {};
    // PathCombineW adds a missing backslash and returns null when the result does not fit
    // MAX_PATH, which becomes an empty path here.
    if (!::PathCombineW(joined, folder.c_str(), more)) return {};
    return joined;
}

bool IsFile(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring AskSuiteLanguageFolder(const std::wstring& suiteFolder) {
    if (suiteFolder.empty()) return {};
    std::wstring library = Combine(suiteFolder, L"i18n.dll");
    if (library.empty() || !IsFile(library)) return {};
    // The check has to come before the load, because loading already runs the library's entry
    // code.
    FW_RETURN_IF(!IsTrustedSuiteFile(library), {}, L"url settings: %ls refused by the trust check",
                 library.c_str());
    // Altered search path: the library's own dependencies come from the suite folder.
    fw::UniqueModule module(::LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) return {};
    auto create = reinterpret_cast<CreateI18NFunction>(::GetProcAddress(module.get(), kCreateI18NExport));
    if (!create) return {};
    // Declared after the module, so the object goes before its code does.
    fw::ComPtr<ISuiteI18N> i18n(create());
    if (!i18n) return {};
    wchar_t folder[MAX_PATH] = {};
    i18n->SetSuiteFolder(suiteFolder.c_str());
    const BOOL answered = i18n->GetLanguageFolder(folder, MAX_PATH);
    i18n.reset();
    // Another module filled the buffer; this bounds the string even if no terminator was written.
    folder[MAX_PATH - 1] = L'\0';
    return answered ? std::wstring(folder) : std::wstring();
}

std::wstring FindUrlSettingsFile(const std::wstring& suiteFolder) {
    if (suiteFolder.empty()) return {};
    std::wstring languageFolder = AskSuiteLanguageFolder(suiteFolder);
    if (!languageFolder.empty()) {
        std::wstring file = Combine(languageFolder, kSettingsFileName);
        // A named folder that lacks the file also falls through to the default.
        if (!file.empty() && IsFile(file)) return file;
    }
    std::wstring fallback = Combine(suiteFolder, L"i18n\\default\\UrlSettings.dll.locale");
    return !fallback.empty() && IsFile(fallback) ? fallback : std::wstring();
}

}  // namespace report
