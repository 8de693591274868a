#include "config/language.h"

#include <vector>

namespace config {
namespace {

std::vector<std::wstring> SplitLanguageList(const std::wstring& list) {
    std::vector<std::wstring> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        bool last = end == std::wstring::npos;
        std::wstring item = list.substr(start, last ? std::wstring::npos : end - start);
        while (!item.empty() && (item.back() == L' ' || item.back() == L'\t' || item.back() == L'\r' ||
                                 item.back() == L'\n'))
            item.pop_back();
        if (!(last && item.empty())) items.push_back(item);
        if (last) break;
        start = end + 1;
    }
    return items;
}

}  // namespace

std::wstring ChooseLanguageForInstalledSuite() { return L"en"; }

std::wstring FallbackLanguage(LANGID uiLanguage) {
    const unsigned primary = uiLanguage & 0x3ff;
    const unsigned sub = uiLanguage >> 10;
    switch (primary) {
        case 0x04: return sub == 2 ? L"en" : L"zh-TW";
        case 0x0A: return L"es";
        case 0x19: case 0x44: case 0x6D: case 0x85: return L"ru";
        case 0x1F: return L"tr";
        default: return L"en";
    }
}

std::wstring ChooseLanguageForUser(const CIniDocument& texts, LANGID uiLanguage) {
    const std::vector<std::wstring> listed = SplitLanguageList(texts.GetValue(L"default", L"languages", L""));
    if (texts.GetIntValue(L"default", L"force_lang", 0) == 1) return texts.GetValue(L"default", L"appname", L"");

    std::wstring language;
    for (const std::wstring& code : listed)
        if (texts.GetIntValue(code, L"lang_code", 0) == uiLanguage) language = code;
    return language.empty() ? FallbackLanguage(uiLanguage) : language;
}

}  // namespace config
