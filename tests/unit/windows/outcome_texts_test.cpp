// Every outcome of an installation has a text in every shipped language, and every box the
// program can show before its window has its own translation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/installer_config.h"
#include "config/result_codes.h"
#include "resources/resource_ids.h"
#include "windows/install_outcome.h"

namespace {

// Works on the program's global configuration. SetUp reloads the texts, but the selected strings
// stay from the test before, so a test calls Select before it reads any.
class ShippedTexts : public testing::Test {
protected:
    void SetUp() override {
        config::CInstallerConfig& cfg = config::Config();
        cfg.texts = config::CIniDocument();
        // A failed load is fatal in SetUp, and the test body is then skipped.
        ASSERT_TRUE(cfg.texts.LoadIniResource(IDR_TEXTS));
    }
    // The languages a user can get: the listed ones.
    static std::set<std::wstring> Listed() {
        // A set, so neither the order of the list nor a repeated code matters in the comparison
        // with the sections.
        std::set<std::wstring> codes;
        std::wstring list = config::Config().texts.GetValue(L"default", L"languages", L"");
        for (size_t start = 0; start < list.size();) {
            // Empty entries are dropped: "en;;de;" yields en and de. Without a closing semicolon
            // the last code runs to the end of the list.
            size_t end = list.find(L';', start);
            if (end == std::wstring::npos) end = list.size();
            if (end > start) codes.insert(list.substr(start, end - start));
            start = end + 1;
        }
        return codes;
    }
    // A failed assertion leaves only this function: the caller's loop goes on with the failure
    // recorded and activeLanguage unchanged.
    static void Select(const std::wstring& code) {
        config::CInstallerConfig& cfg = config::Config();
        ASSERT_TRUE(cfg.texts.SelectSection(code, cfg.strings)) << code.c_str();
        cfg.activeLanguage = code;
    }
};

}  // namespace

// Equality checks both directions: a section missing from the list could not be chosen, and a
// listed code without a section would have no texts.
TEST_F(ShippedTexts, EveryLanguageSectionIsOffered) {
    std::set<std::wstring> sections;
    for (const auto& [name, section] : config::Config().texts.Sections())
        if (name != L"default" && name != L"font") sections.insert(name);
    EXPECT_EQ(Listed(), sections);
}

TEST_F(ShippedTexts, EveryOutcomeIsSaidInEveryLanguage) {
    // The last entry is a bare number cast to the enum, so a result outside the named ones must
    // yield a text as well.
    const config::ResultCode codes[] = {config::kResultCannotPrepare,
                                        config::kResultSuiteFolderNotWritable,
                                        config::kResultFileMissing,
                                        config::kResultLowDiskSpace,
                                        config::kResultNotLocalDisk,
                                        config::kResultNoArchiveLibrary,
                                        config::kResultExtractionFailed,
                                        config::kResultNotPlaced,
                                        config::kResultNoWorker,
                                        config::kResultNoDeltaBase,
                                        static_cast<config::ResultCode>(12345)};
    for (const std::wstring& code : Listed()) {
        Select(code);
        for (config::ResultCode result : codes) {
            const std::wstring text = windows::FailureText(result);
            EXPECT_FALSE(text.empty()) << code.c_str() << " " << result;
            // A percent sign left in the text would be a placeholder that was not filled in.
            EXPECT_EQ(text.find(L"%"), std::wstring::npos) << code.c_str() << " " << result;
            // The language's own text, not the English fallback.
            EXPECT_FALSE(config::Config().strings[windows::FailureTextKey(result)].empty())
                << code.c_str() << " " << result;
        }
        for (bool restart : {false, true})
            EXPECT_FALSE(config::Config().strings[windows::FinishedTextKey(restart)].empty()) << code.c_str();
    }
}

TEST_F(ShippedTexts, TheCodeIsNamedWhereNoTextExplainsIt) {
    Select(L"en");
    // The expected text holds a backslash followed by the letter n, not a line break, so
    // FailureText leaves that pair unconverted. The number stands in the sentence itself.
    EXPECT_EQ(windows::FailureText(config::kResultNoArchiveLibrary),
              L"The virus databases could not be installed (code 116). \\nInstallation cannot continue.");
    // Only the keys are compared from here on, so the wording behind them can change without
    // touching this test.
    EXPECT_EQ(windows::FailureTextKey(config::kResultNotPlaced), std::wstring(L"ERROR_NOT_PLACED"));
    EXPECT_EQ(windows::FailureTextKey(config::kResultLowDiskSpace), std::wstring(L"ERROR_NODISKSPACE"));
    EXPECT_EQ(windows::FailureTextKey(config::kResultExtractionFailed), std::wstring(L"ERROR_TEMPNOFILE"));
}

// Looks the keys up directly in the selected strings, without FailureText and its English
// fallback, so a missing translation shows. ERROR_NODISKSPACE is also the key for
// kResultLowDiskSpace, so that one text serves both uses.
TEST_F(ShippedTexts, TheBoxesBeforeTheWindowAreTranslated) {
    const wchar_t* keys[] = {L"title",
                             L"IDOK",
                             L"IDCANCEL",
                             L"gotoweb",
                             L"product_link",
                             L"ERROR_NEED_INSTALL_MAIN_PRODUCT",
                             L"ERROR_EXIST_MYSELF",
                             L"ERROR_OTHER_INSTALLER_EXIST",
                             L"ERROR_NOTWRITEABLE",
                             L"ERROR_NODISKSPACE",
                             L"ERROR_NOUDISK"};
    for (const std::wstring& code : Listed()) {
        Select(code);
        for (const wchar_t* key : keys)
            EXPECT_FALSE(config::Config().strings[key].empty()) << code.c_str() << " " << key;
    }
}
