/*
 * Tests the choice of interface language, the switch to another one and the fallback for missing
 * texts. The choice works on documents built for each case. The other two tests work on the shared
 * config::Config(): they load its texts, select a section into strings and set activeLanguage
 * before they ask for anything. The switch also goes through global hooks, which record their
 * calls in the variables here and are cleared at the end of the test.
 */
#include "config/language.h"
#include "config/installer_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Places the given lines in [default], ahead of seven fixed language sections whose lang_code is a
// decimal LANGID. The text goes in as UTF-16 without a byte order mark, its length counted in
// bytes.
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

// A listed language whose lang_code equals the user's is chosen directly. 3082 is 0x0C0A and the
// Spanish section has 1034, 0x040A: the same primary language in the low ten bits but another
// sublanguage, so the fallback must decide. German, 1031, has no section and ends at English.
TEST(Language, UserLanguageRule) {
    const wchar_t* shipped = L"appname=en\nlanguages=en;zh-TW;ru;tr;es;zh-CN;pt;";
    // Some cases replace this list. With force_lang=1 the appname is returned whatever the user's
    // language, even "xx", which has no section; force_lang=2 forces nothing, so 1055 still finds
    // "tr".
    const LanguageCase cases[] = {
        {shipped, 1049, L"ru"},
        {shipped, 1028, L"zh-TW"},
        {shipped, 2052, L"zh-CN"},
        {L"languages=en;", 2052, L"zh-CN"},  // not listed: the fallback knows every shipped section
        {shipped, 3082, L"es"},     // modern-sort Spanish matches no code, the fallback gives Spanish
        {shipped, 1046, L"pt"},
        {shipped, 2070, L"pt"},     // Portuguese (Portugal) matches no code, the fallback gives "pt"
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

namespace {

// Written by the hooks of the switch test. The faces are kept as a list so that the number of font
// rebuilds can be checked as well.
std::vector<std::wstring> g_rebuiltFaces;
config::MessageBoxCaptionTexts g_captions;

// Stands in for the face chooser: "Tahoma,Arial" gives "Tahoma". Without a comma, find returns
// npos and substr keeps the whole list.
std::wstring FirstFace(const std::wstring& list) { return list.substr(0, list.find(L',')); }

}  // namespace

TEST(LanguageSwitch, ReplacesTextsFontAndCaptions) {
    const std::wstring text =
        L"[default]\nlanguages=en;ru;\n[en]\ntitle=Tarvo Halvex\nIDOK=OK\nIDCANCEL=Cancel\nfont=Segoe UI,Tahoma\n"
        L"[ru]\ntitle=RU title\nIDOK=RU ok\nIDCANCEL=RU cancel\nfont=Tahoma,Arial\n";
    config::CInstallerConfig& cfg = config::Config();
    // The configuration is shared by the whole program and loading adds to earlier content, so the
    // texts start from an empty document.
    cfg.texts = config::CIniDocument();
    ASSERT_TRUE(cfg.texts.LoadFromBytes(text.data(), text.size() * sizeof(wchar_t)));
    ASSERT_TRUE(cfg.texts.SelectSection(L"en", cfg.strings));
    cfg.activeLanguage = L"en";

    config::SetLanguageHooks({});
    EXPECT_EQ(config::PickInterfaceFont(L"Segoe UI"), L"System");  // no face chooser registered

    // In order: the face chooser, the font rebuild and the caption update. The two lambdas only
    // record what they receive.
    config::SetLanguageHooks({FirstFace, [](const std::wstring& face) { g_rebuiltFaces.push_back(face); },
                              [](const config::MessageBoxCaptionTexts& texts) { g_captions = texts; }});
    ASSERT_TRUE(config::SwitchLanguage(L"ru"));
    EXPECT_EQ(cfg.activeLanguage, L"ru");
    EXPECT_EQ(config::GetString(L"title"), L"RU title");
    // Exactly one rebuild, with the first face of the Russian font list.
    EXPECT_EQ(g_rebuiltFaces, std::vector<std::wstring>{L"Tahoma"});
    EXPECT_EQ(config::ChosenInterfaceFace(), L"Tahoma");
    EXPECT_EQ(g_captions.caption, L"RU title");
    EXPECT_EQ(g_captions.buttons[IDOK], L"RU ok");
    EXPECT_EQ(g_captions.buttons[IDCANCEL], L"RU cancel");
    // The remaining message box buttons have no text in this section and must come out empty, not
    // keep an older caption.
    for (int id : {3, 4, 5, 6, 7, 11}) EXPECT_EQ(g_captions.buttons[id], L"") << id;

    // A language without a section changes nothing.
    EXPECT_FALSE(config::SwitchLanguage(L"xx"));
    EXPECT_EQ(cfg.activeLanguage, L"ru");
    EXPECT_EQ(config::GetString(L"IDOK"), L"RU ok");
    // Still one: the refused switch did not rebuild the font either.
    EXPECT_EQ(g_rebuiltFaces.size(), 1u);
    // The hooks are global; clearing them keeps later switches in this program away from the
    // recorders.
    config::SetLanguageHooks({});
}

TEST(Strings, MissingOrEmptyTextsFallBackToEnglish) {
    const std::wstring text =
        L"[default]\nlanguages=en;ru;\n[en]\ngotoweb=Go to website\nimage=10101\ntitle=Tarvo Halvex\n"
        L"[ru]\ngotoweb=\ntitle=RU title\n";
    config::CInstallerConfig& cfg = config::Config();
    cfg.texts = config::CIniDocument();
    ASSERT_TRUE(cfg.texts.LoadFromBytes(text.data(), text.size() * sizeof(wchar_t)));
    // Selects the Russian section directly, without SwitchLanguage, so the lookups are tested
    // without font or caption hooks.
    ASSERT_TRUE(cfg.texts.SelectSection(L"ru", cfg.strings));
    cfg.activeLanguage = L"ru";
    EXPECT_EQ(config::GetString(L"title"), L"RU title");
    EXPECT_EQ(config::GetString(L"gotoweb"), L"Go to website");  // empty in Russian
    EXPECT_EQ(config::GetInt(L"image"), 10101);                  // absent in Russian
    // A key that is missing in English too ends as an empty text, or as 0 when read as a number.
    EXPECT_EQ(config::GetString(L"nowhere"), L"");
    EXPECT_EQ(config::GetInt(L"nowhere"), 0);
}
