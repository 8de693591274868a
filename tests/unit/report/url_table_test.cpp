/*
 * Tests how the URL table gets its entries from a settings module in a suite folder, and when it
 * refuses to. A test writes the files it needs into a scratch suite folder, then loads a table
 * from there and reads slots back. A recording trust check stands in front of the loading: it
 * notes the paths it is asked about and gives the answer the test has chosen. Its state is global,
 * so SetUp resets it before a test runs.
 */
#include "report/url_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/launch_hooks.h"
#include "report/url_settings_file.h"
#include "test_files.h"

namespace {

using report::CReportUrlTable;

const wchar_t kDefaultBase[] = L"http://default.example/safei18n/";

std::vector<std::wstring> g_trustAsked;
bool g_trustAnswer = true;
// The hook is a plain function with no context argument, so its answer and its record have to be
// globals.
bool RecordingTrustCheck(const std::wstring& file) {
    g_trustAsked.push_back(file);
    return g_trustAnswer;
}

class UrlTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_trustAsked.clear();
        g_trustAnswer = true;
        report::SetTrustCheck(RecordingTrustCheck);
    }
    void TearDown() override { report::SetTrustCheck(nullptr); }

    // Creates the i18n\default folders but not the file, so a test can still leave the file out or
    // fill it with something else.
    std::wstring DefaultSettingsFile() const { return suite.Make(L"i18n\\default\\UrlSettings.dll.locale"); }

    ScratchFolder suite;
};

TEST_F(UrlTableTest, EntriesComeFromTheSettingsStrings) {
    std::wstring file = DefaultSettingsFile();
    ASSERT_TRUE(WriteSettingsModule(file, {{1001, L"http://r.example/b/"},
                                           {114, L"http://second.example/"},
                                           {161, L"whole 161"},
                                           {3201, L"whole 3201"},
                                           {805, L"whole 805"},
                                           {3001, L"whole 3001"}}));
    // Loading as a data file runs no code from the module, which is enough for reading its string
    // resources.
    HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    CReportUrlTable table(kDefaultBase);
    // The module is freed before an entry is read, so the table has to keep its own copies of the
    // texts.
    table.LoadFrom(module);
    ::FreeLibrary(module);

    EXPECT_EQ(table.Base(), L"http://r.example/b/");
    // Slots 5, 10, 25 and 67 put the base from string 1001 in front of a page, while 26 and 28 use
    // string 114. Slots 18, 34, 60 and 65 are a settings string as it stands, and 62 is the base
    // alone. The %s and %d marks are expected unfilled.
    struct Case {
        int slot;
        const wchar_t* text;
    } cases[] = {
        {5, L"http://r.example/b/main.htm?"},
        {10, L"http://r.example/b/off_vdb.htm?dt=%s&dv=%s&prod=%s&mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
        {25, L"http://r.example/b/instcomp.htm?soft=20130127&status=%d&mid=%s"},
        {26, L"http://second.example/safe/instcomp.htm?soft=6701&status=%d&mid=%s"},
        {28, L"http://second.example/safe/instcomp.htm?soft=6701&status=%d&sda=%d&sdb=%d&mid=%s"},
        {67, L"http://r.example/b/src.htm"},
        {18, L"whole 161"},
        {34, L"whole 3201"},
        {60, L"whole 805"},
        {62, L"http://r.example/b/"},
        {65, L"whole 3001"},
        {19, L""},  // string 162 is not in the file
        {17, L""},  // no slot
        {-1, L""},
        {CReportUrlTable::kSlotCount, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(table.Entry(c.slot).Text(), c.text) << "slot " << c.slot;
}

TEST_F(UrlTableTest, SettingsWithoutTheBaseStringKeepTheDefaultBase) {
    std::wstring file = DefaultSettingsFile();
    ASSERT_TRUE(WriteSettingsModule(file, {{114, L"http://second.example/"}}));
    CReportUrlTable table(kDefaultBase);
    // A missing string 1001 does not make the load fail. The base given to the constructor stays
    // and still prefixes the pages.
    ASSERT_TRUE(table.LoadFromSuite(suite.path()));
    EXPECT_EQ(table.Base(), kDefaultBase);
    EXPECT_EQ(table.Entry(5).Text(), std::wstring(kDefaultBase) + L"main.htm?");
}

TEST_F(UrlTableTest, WithoutASettingsFileThereAreNoPages) {
    CReportUrlTable table(kDefaultBase);
    // The suite folder exists here but is empty. The next line covers a suite path that is itself
    // empty.
    EXPECT_FALSE(table.LoadFromSuite(suite.path()));
    EXPECT_FALSE(table.LoadFromSuite(L""));
    EXPECT_EQ(table.Base(), kDefaultBase);
    for (int slot = 0; slot < CReportUrlTable::kSlotCount; ++slot)
        EXPECT_TRUE(table.Entry(slot).empty()) << slot;
}

TEST_F(UrlTableTest, ASettingsFileRefusedByTheTrustCheckIsNotRead) {
    std::wstring file = DefaultSettingsFile();
    ASSERT_TRUE(WriteSettingsModule(file, {{1001, L"http://r.example/b/"}}));
    // The file is a valid module, so the refusal can come from the trust answer alone.
    g_trustAnswer = false;
    CReportUrlTable table(kDefaultBase);
    EXPECT_FALSE(table.LoadFromSuite(suite.path()));
    EXPECT_EQ(table.Base(), kDefaultBase);
    EXPECT_TRUE(table.Entry(10).empty());
    // One load asks once, and about the settings file's full path.
    ASSERT_EQ(g_trustAsked.size(), 1u);
    EXPECT_EQ(g_trustAsked[0], file);
}

TEST_F(UrlTableTest, ASettingsFileThatIsNoModuleIsIgnored) {
    // The trust answer is still true, so this file passes the check and fails later, when it is
    // loaded as a module.
    ASSERT_TRUE(WriteTextFile(DefaultSettingsFile(), "not a module"));
    CReportUrlTable table(kDefaultBase);
    EXPECT_FALSE(table.LoadFromSuite(suite.path()));
    EXPECT_TRUE(table.Entry(10).empty());
}

TEST_F(UrlTableTest, TheLocalisationLibraryIsAskedOnlyAfterTheTrustCheck) {
    std::wstring library = suite.Make(L"i18n.dll");
    ASSERT_TRUE(WriteTextFile(library, "MZ untrusted"));
    std::wstring file = DefaultSettingsFile();
    ASSERT_TRUE(WriteSettingsModule(file, {{1001, L"http://r.example/b/"}}));
    g_trustAnswer = false;
    EXPECT_EQ(report::AskSuiteLanguageFolder(suite.path()), L"");
    // Finding the file does not depend on the trust answer: the path comes back even though the
    // answer is no. LoadFromSuite is where an untrusted settings file is turned away.
    EXPECT_EQ(report::FindUrlSettingsFile(suite.path()), file);
    ASSERT_FALSE(g_trustAsked.empty());
    // The first question must be about the library, asked by the AskSuiteLanguageFolder call
    // above.
    EXPECT_EQ(g_trustAsked[0], library);
}

TEST_F(UrlTableTest, ABrokenLocalisationLibraryFallsBackToTheDefaultFolder) {
    // Trust is granted here, unlike in the test above, so the fallback has to cope with a library
    // that passes the check but cannot be loaded.
    ASSERT_TRUE(WriteTextFile(suite.Make(L"i18n.dll"), "MZ broken"));
    std::wstring file = DefaultSettingsFile();
    ASSERT_TRUE(WriteSettingsModule(file, {{1001, L"http://r.example/b/"}}));
    EXPECT_EQ(report::FindUrlSettingsFile(suite.path()), file);
}

}  // namespace
