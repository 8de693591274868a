#include "config/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

config::CIniDocument Texts(const std::wstring& defaultSection) {
    std::wstring text = L"[default]\n" + defaultSection +
                        L"\n[en]\nlang_code=1033\n[zh-TW]\nlang_code=1028\n[ru]\nlang_code=1049\n"
                        L"[tr]\nlang_code=1055\n[es]\nlang_code=1034\n[zh-CN]\nlang_code=2052\n[pt]\nlang_code=1046\n";
    config::CIniDocument doc;
    doc.LoadFromBytes(text.data(), text.size() * sizeof(wchar_t));
    return doc;
}

struct LanguageCase {
    const wchar_t* defaultSection;
    LANGID uiLanguage;
    const wchar_t* expected;
};

}  // namespace

TEST(Language, UserLanguageRule) {
    const wchar_t* shipped = L"appname=en\nlanguages=en;zh-TW;ru;tr;es;";
    const LanguageCase cases[] = {
        {shipped, 1049, L"ru"},
        {shipped, 1028, L"zh-TW"},
        {shipped, 2052, L"en"},     // Simplified Chinese is not listed: the fallback gives English
        {shipped, 3082, L"es"},     // modern-sort Spanish matches no code, the fallback gives Spanish
        {shipped, 1046, L"en"},     // "pt" has a section but is not listed
        {shipped, 0x0444, L"ru"},   // Tatar
        {shipped, 0x0c04, L"zh-TW"},  // Chinese (Hong Kong)
        {shipped, 0x081f, L"tr"},
        {shipped, 1031, L"en"},
        {L"languages= en ;ru\t;", 1049, L"ru"},  // items lose trailing blanks only
        {L"force_lang=1\nappname=ru\nlanguages=en;", 1033, L"ru"},
        {L"force_lang=1\nappname=xx\nlanguages=en;", 1049, L"xx"},
        {L"force_lang=2\nappname=ru\nlanguages=en;tr;", 1055, L"tr"},
        {L"languages=en;pt;zh-CN", 2052, L"zh-CN"},
    };
    for (const LanguageCase& c : cases)
        EXPECT_EQ(config::ChooseLanguageForUser(Texts(c.defaultSection), c.uiLanguage), c.expected)
            << c.defaultSection << " / " << c.uiLanguage;
}

TEST(Language, InstalledSuiteAlwaysSpeaksEnglish) { EXPECT_EQ(config::ChooseLanguageForInstalledSuite(), L"en"); }
