/*
 * Chooses the language code for Load and carries out a later change of language. The choice reads
 * its settings from the texts document, whereas SwitchLanguage replaces the string table in
 * Config() and passes fonts and captions on through the registered hooks. The hooks and the chosen
 * font face are file-wide state without a lock.
 */
#include "config/language.h"

#include <vector>

#include "config/installer_config.h"

namespace config {
namespace {

// The list "en;;ru;" gives "en", "" and "ru": an empty item is dropped only at the end of the
// list.
std::vector<std::wstring> SplitLanguageList(const std::wstring& list) {
    std::vector<std::wstring> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        bool last = end == std::wstring::npos;
        std::wstring item = list.substr(start, last ? std::wstring::npos : end - start);
        while (!item.empty() &&
               (item.back() == L' ' || item.back() == L'\t' || item.back() == L'\r' || item.back() == L'\n'))
            item.pop_back();
        if (!(last && item.empty())) items.push_back(item);
        if (last) break;
        start = end + 1;
    }
    return items;
}

LanguageHooks g_hooks;
std::wstring g_chosenFace = L"System";

}  // namespace

void SetLanguageHooks(const LanguageHooks& hooks) { g_hooks = hooks; }

std::wstring PickInterfaceFont(const std::wstring& faceList) {
    g_chosenFace = g_hooks.chooseInstalledFace ? g_hooks.chooseInstalledFace(faceList) : L"System";
    return g_chosenFace;
}

const std::wstring& ChosenInterfaceFace() { return g_chosenFace; }

void SetMessageBoxCaptions(const MessageBoxCaptionTexts& texts) {
    if (g_hooks.setMessageBoxCaptions) g_hooks.setMessageBoxCaptions(texts);
}

bool SwitchLanguage(const std::wstring& code) {
    CInstallerConfig& config = Config();
    // Looked up into a separate table, because SelectSection empties its target even on failure
    // and the strings in use must survive that.
    IniSection fresh;
    if (!config.texts.SelectSection(code, fresh)) return false;
    config.strings.clear();
    config.activeLanguage = code;
    config.strings = std::move(fresh);

    // Needs the new strings in place, since GetString reads them from Config().
    const std::wstring face = PickInterfaceFont(GetString(L"font"));
    if (g_hooks.rebuildFonts) g_hooks.rebuildFonts(face);

    MessageBoxCaptionTexts captions;
    captions.caption = GetString(L"title");
    captions.buttons[IDOK] = GetString(L"IDOK");
    captions.buttons[IDCANCEL] = GetString(L"IDCANCEL");
    SetMessageBoxCaptions(captions);
    return true;
}

std::wstring ChooseLanguageForInstalledSuite() { return L"en"; }

std::wstring FallbackLanguage(LANGID uiLanguage) {
    // The low 10 bits hold the primary language and the rest the sub language: 0x0804 splits into
    // 4 and 2 and gives "zh-CN", 0x0404 splits into 4 and 1 and gives "zh-TW".
    const unsigned primary = uiLanguage & 0x3ff;
    const unsigned sub = uiLanguage >> 10;
    switch (primary) {
        case 0x04:
            return sub == 2 ? L"zh-CN" : L"zh-TW";
        case 0x0A:
            return L"es";
        case 0x19:
        case 0x44:
        case 0x6D:
        case 0x85:
            return L"ru";
        case 0x1F:
            return L"tr";
        case 0x16:
            return L"pt";
        default:
            return L"en";
    }
}

std::wstring ChooseLanguageForUser(const CIniDocument& texts, LANGID uiLanguage) {
    const std::vector<std::wstring> listed = SplitLanguageList(texts.GetValue(L"default", L"languages", L""));
    // The forced code is not compared with the list; if no section has that name, Load returns
    // false.
    if (texts.GetIntValue(L"default", L"force_lang", 0) == 1)
        return texts.GetValue(L"default", L"appname", L"");

    std::wstring language;
    // The number is parsed as decimal, so language 0x0409 is matched by "1033". A section without
    // a lang_code counts as 0.
    for (const std::wstring& code : listed)
        if (texts.GetIntValue(code, L"lang_code", 0) == uiLanguage) language = code;
    return language.empty() ? FallbackLanguage(uiLanguage) : language;
}

}  // namespace config
