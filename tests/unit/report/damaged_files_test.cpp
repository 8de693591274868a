/*
 * Checks report::ShowDamagedFilesPrompt by its outward effects: the requests reaching the shared
 * loopback server, the download pages opened and the text in the box. The fixture puts the silent
 * flag, the registry value and the page opener into a known state before each test and undoes them
 * afterwards. Prompt then returns just the requests that one call added. When the run is not
 * silent, a BoxAnswerer thread presses a button while the test thread is held inside the prompt. A
 * separate table test covers the choice of prompt language.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "config/installer_config.h"
#include "report/damaged_files_prompt.h"
#include "report/launch_hooks.h"
#include "report/report.h"
#include "report_environment.h"
#include "test_files.h"

namespace {

using report::PromptLanguage;

constexpr wchar_t kExperienceKey[] = L"SOFTWARE\\TarvoHalvex\\Experience";

// Null means "value absent" and deletes the whole key; the result is ignored, so a key that does
// not exist is fine. Otherwise the number is stored. Both paths name the 32-bit registry view, so
// they act on the same key whatever the bitness of the test program.
void SetUserExperience(const DWORD* value) {
    if (!value) {
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kExperienceKey, KEY_WOW64_32KEY, 0);
        return;
    }
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kExperienceKey, 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, L"UserExperience", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value),
                     sizeof(*value));
    ::RegCloseKey(key);
}

std::atomic<int> g_downloadPagesOpened{0};
// Stands in for opening a page. It is a plain function with no state of its own, so the count
// lives in the global that SetUp zeroes.
void CountDownloadPage() { ++g_downloadPagesOpened; }

TEST(PromptLanguage, FollowsTheSuiteLanguageSetting) {
    // The padded and mixed-case rows pin down that blanks, tabs and case do not matter. Regions
    // are not treated alike: "es-419" is still Spanish, but "pt-PT" and a bare "zh" fall back to
    // English, as does an unlisted language such as "de".
    struct Case {
        const wchar_t* setting;
        PromptLanguage language;
    } cases[] = {
        {L"zh-TW", PromptLanguage::kTraditionalChinese},
        {L" CHT ", PromptLanguage::kTraditionalChinese},
        {L"zh-cn", PromptLanguage::kSimplifiedChinese},
        {L"Chs", PromptLanguage::kSimplifiedChinese},
        {L"eng", PromptLanguage::kEnglish},
        {L"en", PromptLanguage::kEnglish},
        {L"RU", PromptLanguage::kRussian},
        {L"rus", PromptLanguage::kRussian},
        {L"pt-BR", PromptLanguage::kPortuguese},
        {L"pt", PromptLanguage::kPortuguese},
        {L"es-419", PromptLanguage::kSpanish},
        {L"es", PromptLanguage::kSpanish},
        {L"tr", PromptLanguage::kTurkish},
        {L"\ttrk", PromptLanguage::kTurkish},
        {L"de", PromptLanguage::kEnglish},
        {L"", PromptLanguage::kEnglish},
        {L"zh", PromptLanguage::kEnglish},
        {L"pt-PT", PromptLanguage::kEnglish},
    };
    for (const Case& c : cases) EXPECT_EQ(report::ChoosePromptLanguage(c.setting), c.language) << c.setting;
}

class DamagedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests that keep this flag need no BoxAnswerer; one that clears it must have an answerer
        // running before it calls Prompt.
        config::Config().silent = true;
        SetUserExperience(nullptr);
        report::SetDownloadPageOpener(CountDownloadPage);
        g_downloadPagesOpened = 0;
        configIni_ = ReportEnvironment::SuiteFolder() + L"\\config.ini";
    }
    void TearDown() override {
        config::Config().silent = false;
        SetUserExperience(nullptr);
        report::SetDownloadPageOpener(nullptr);
        ::DeleteFileW(configIni_.c_str());
    }

    // Requests that ShowDamagedFilesPrompt(file) sent.
    std::vector<std::string> Prompt(const std::wstring& file) {
        LoopbackHttpServer& server = ReportEnvironment::Server();
        // The server's log is shared by the whole test program and is never cleared, so the new
        // requests are those past the old count: with 3 before and 4 after, the result is the one
        // at index 3. The log is read as soon as the prompt returns, so a report has to be
        // recorded by then.
        size_t before = server.Requests().size();
        report::ShowDamagedFilesPrompt(file);
        std::vector<std::string> all = server.Requests();
        return {all.begin() + before, all.end()};
    }

    std::wstring configIni_;
};

TEST_F(DamagedFilesTest, ASilentRunTakesNoAndStillReports) {
    DWORD one = 1;
    // An absent value and 1 both allow the report; the next test shows that 0 suppresses it.
    const DWORD* settings[] = {nullptr, &one};
    for (const DWORD* experience : settings) {
        SetUserExperience(experience);
        EXPECT_EQ(Prompt(L"C:\\Program Files\\Tarvo\\Zoduvidid.dll"),
                  (std::vector<std::string>{std::string("/safei18n/nosign.htm?f=Zoduvidid.dll&re=n&") +
                                            kReportParameters}));
    }
    EXPECT_EQ(g_downloadPagesOpened, 0);
}

TEST_F(DamagedFilesTest, NoReportWhenTheUserLeftTheExperienceProgramme) {
    DWORD zero = 0;
    SetUserExperience(&zero);
    EXPECT_TRUE(Prompt(L"C:\\Tarvo\\VaRazaVadi.exe").empty());
}

TEST_F(DamagedFilesTest, OnlyAPathWithAFileNameIsReported) {
    EXPECT_TRUE(Prompt(L"C:\\Tarvo\\").empty());
    EXPECT_TRUE(Prompt(L"").empty());
    // Just the file name is sent, without its folder, and it is percent-encoded: the space becomes
    // %20 and the ampersand %26, which would otherwise start a new query parameter.
    EXPECT_EQ(Prompt(L"D:\\x y\\mon fichier&1.exe"),
              (std::vector<std::string>{std::string("/safei18n/nosign.htm?f=mon%20fichier%261.exe&re=n&") +
                                        kReportParameters}));
}

// Answers the next message box with caption, after recording its text.
class BoxAnswerer {
public:
    BoxAnswerer(std::wstring caption, int button)
        : thread_([this, caption, button] { Answer(caption, button); }) {}
    // Waits for the worker, which uses this object's members. If no box ever appears, that takes
    // about 10 seconds, the 200 tries of 50 ms in Answer.
    ~BoxAnswerer() { thread_.join(); }
    bool answered() const { return answered_; }
    // Read this only once answered() is true: the worker fills the string without a lock and sets
    // the atomic flag afterwards.
    const std::wstring& text() const { return text_; }

private:
    void Answer(const std::wstring& caption, int button) {
        for (int i = 0; i < 200 && !answered_; ++i, ::Sleep(50)) {
            // "#32770" is the window class of standard Windows dialogs, message boxes included.
            // The caption must match exactly.
            HWND box = ::FindWindowW(L"#32770", caption.c_str());
            // A box that is missing or not yet visible is tried again after the loop's 50 ms
            // sleep. The button press is posted as the WM_COMMAND a real click produces, so this
            // thread does not wait for the box to handle it.
            if (!box || !::IsWindowVisible(box)) continue;
            ::EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text_));
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
            answered_ = true;
        }
    }
    static BOOL CALLBACK CollectText(HWND child, LPARAM out) {
        wchar_t text[1024] = {};
        ::GetWindowTextW(child, text, 1024);
        auto* longest = reinterpret_cast<std::wstring*>(out);
        // The box's children also include its buttons and possibly an icon, so the longest text is
        // taken to be the message.
        if (wcslen(text) > longest->size()) *longest = text;
        return TRUE;
    }

    std::atomic<bool> answered_{false};
    std::wstring text_;
    // Declared last so that answered_ and text_ are already constructed when the thread starts
    // using them.
    std::thread thread_;
};

TEST_F(DamagedFilesTest, TheBoxSpeaksTheRunsLanguageAndItsAnswerIsReported) {
    config::Config().silent = false;
    const std::wstring file = L"C:\\Tarvo\\safemon\\Rerevurev.exe";
    struct Case {
        const wchar_t* language;  // of the run, whatever the suite's own setting says
        const wchar_t* caption;
        const wchar_t* textEnd;  // what precedes the path
        int button;
        const char* re;
        int pagesOpened;
    } cases[] = {
        {L"en", L"Tarvo Halvex", L"scan for viruses. \nDamaged documents: ", IDNO, "n", 0},
        {L"zh-CN", L"塔沃哈维克斯", L"损坏的文件：", IDYES, "y", 1},
        {L"CHT", L"塔沃哈維克斯", L"損毀的檔案：", IDNO, "n", 0},
        {L"ru", L"Tarvo Halvex", L"\nПоврежденные файлы: ", IDYES, "y", 1},
        {L"de", L"Tarvo Halvex", L"Damaged documents: ", IDNO, "n", 0},
    };
    for (const Case& c : cases) {
        // The suite's own setting is Turkish in every case, so a prompt that followed it instead
        // of activeLanguage would fail; "de" must give English, not Turkish.
        ASSERT_TRUE(WriteTextFile(configIni_, "[UI]\r\nlanguage=tr\r\n"));
        config::Config().activeLanguage = c.language;
        g_downloadPagesOpened = 0;
        std::vector<std::string> sent;
        {
            BoxAnswerer answerer(c.caption, c.button);
            sent = Prompt(file);
            ASSERT_TRUE(answerer.answered()) << c.language;
            // For "de" this is 19 characters of label plus 30 of path, 49 in all. The shown text
            // must be longer than that and end with exactly these characters.
            std::wstring expectedEnd = std::wstring(c.textEnd) + file;
            const std::wstring& shown = answerer.text();
            EXPECT_TRUE(shown.size() > expectedEnd.size() &&
                        shown.compare(shown.size() - expectedEnd.size(), expectedEnd.size(), expectedEnd) ==
                            0)
                << c.language;
        }
        EXPECT_EQ(g_downloadPagesOpened, c.pagesOpened) << c.language;
        EXPECT_EQ(sent, (std::vector<std::string>{std::string("/safei18n/nosign.htm?f=Rerevurev.exe&re=") +
                                                  c.re + "&" + kReportParameters}))
            << c.language;
    }
}

}  // namespace
