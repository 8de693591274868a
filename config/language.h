#pragma once
// Which language section of the texts resource the program speaks.
#include <windows.h>

#include <string>

#include "config/ini_document.h"

namespace config {

// An installed suite always gets English.
std::wstring ChooseLanguageForInstalledSuite();

// No suite: "force_lang"/"appname" of section "default", else the listed language whose
// "lang_code" equals uiLanguage (the last match wins), else the fallback by primary language.
std::wstring ChooseLanguageForUser(const CIniDocument& texts, LANGID uiLanguage);

// The fallback by primary and sub language of a LANGID.
std::wstring FallbackLanguage(LANGID uiLanguage);

// The message box's caption and button texts, by button id (1 IDOK ... 7 IDNO, 11).
struct MessageBoxCaptionTexts {
    std::wstring caption;
    std::wstring buttons[12];
};

// What a language change must reach in the skin layer, which this layer cannot include: the
// layer that owns both registers these at start-up. A missing hook is skipped.
struct LanguageHooks {
    std::wstring (*chooseInstalledFace)(const std::wstring& faceList) = nullptr;  // "System" when none
    void (*rebuildFonts)(const std::wstring& face) = nullptr;
    void (*setMessageBoxCaptions)(const MessageBoxCaptionTexts& texts) = nullptr;
};
void SetLanguageHooks(const LanguageHooks& hooks);

// The first installed face of a comma-separated "font" list ("System" when none is, or when no
// face chooser is registered). The chosen face is kept for ChosenInterfaceFace.
std::wstring PickInterfaceFont(const std::wstring& faceList);
const std::wstring& ChosenInterfaceFace();

// Hands the texts to the skinned message box's caption table.
void SetMessageBoxCaptions(const MessageBoxCaptionTexts& texts);

// Makes code the active language of Config(): its section becomes the string table, the
// interface font is picked from its "font" list and the skin's fonts rebuilt, and the message
// box gets caption "title" with buttons "IDOK" and "IDCANCEL". False, with nothing changed,
// when the texts have no section code. Entry thread only.
bool SwitchLanguage(const std::wstring& code);

}  // namespace config
