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

}  // namespace config
