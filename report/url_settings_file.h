#pragma once
// Finding the suite's localised URL settings file "UrlSettings.dll.locale".
#include <string>

namespace report {

// The settings file of the suite's current language, as the suite's "i18n.dll" (which must
// pass the launch trust check) names its folder; else the one in "i18n\default\" below the
// suite folder. Empty when neither exists. The file itself is not checked here.
std::wstring FindUrlSettingsFile(const std::wstring& suiteFolder);

// The folder the suite's localisation library answers for its current language; empty when
// the library is missing, refused by the trust check, or gives no folder.
std::wstring AskSuiteLanguageFolder(const std::wstring& suiteFolder);

}  // namespace report
