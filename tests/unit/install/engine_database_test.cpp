// Whether installed engine databases are present and newer than the ones this program carries.
#include "install/engine_database.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/app_paths.h"
#include "config/installer_config.h"
#include "install/switch/folder_tree.h"
#include "install_test_support.h"

namespace {

using installtest::SuiteFixture;
using installtest::WriteFileBytes;

// Times are decimal digit strings and the result carries a sign: zero for equal, above zero when
// the first is later. Length has to decide before the characters do.
TEST(DatabaseTime, ComparesLongerTextsAsGreater) {
    EXPECT_EQ(install::CompareDatabaseTimes(L"1457480645", L"1457480645"), 0);
    EXPECT_GT(install::CompareDatabaseTimes(L"1457480646", L"1457480645"), 0);
    // Nine digits against ten: compared character by character, '9' beats '1' and the older time
    // would win. The same trap is in "10" against "9" below.
    EXPECT_LT(install::CompareDatabaseTimes(L"999999999", L"1457480645"), 0);
    EXPECT_GT(install::CompareDatabaseTimes(L"10", L"9"), 0);
}

// Each case rewrites the same update file under the fixture's engine folder and reads it back, so
// a result depends only on that case's bytes.
TEST(DatabaseTime, ReadsTheValueAfterTheLabel) {
    SuiteFixture suite;
    const std::wstring updateFile = suite.EngineRoot() + L"\\bd\\Plugins\\update_BD.txt";
    const struct {
        const char* content;
        bool found;
        const wchar_t* time;
    } cases[] = {
        {"2016-03-09\r\n1234\r\nUpdate time GMT: 1457480645\r\n7.1\r\n", true, L"1457480645"},
        {"Update time GMT:1457480645\r\n", true, L"1457480645"},  // no blank after the colon
        {"Update time GMT: 1457480645", true, L"1457480645"},     // no line end
        // The time is the run of digits after the label, whatever ends it.
        {"Update time GMT:  1457480645\r\n", true, L"1457480645"},    // two blanks
        {"Update time GMT: 1457480645\n7.1\n", true, L"1457480645"},  // LF line ends
        {"Update time GMT: 1457480645 \r\n", true, L"1457480645"},    // trailing blank
        {"Update time GMT: 1457480645\r7.1", true, L"1457480645"},    // CR alone
        {"Update time GMT: \r\n", true, L""},
        {"2016-03-09\r\nno time here\r\n", false, L""},
    };
    for (const auto& c : cases) {
        WriteFileBytes(updateFile, c.content);
        // The marker text tells two outcomes apart: a label with no digits after it counts as
        // found and gives an empty time, while a file without the label returns false and leaves
        // the output as it was.
        std::wstring time = L"unchanged";
        EXPECT_EQ(install::ReadDatabaseTime(install::kEngineBitdefender, time), c.found) << c.content;
        EXPECT_EQ(time, c.found ? std::wstring(c.time) : L"unchanged") << c.content;
    }
    std::wstring time;
    // The engine argument names one engine. 3, which the payload flags further down use for both
    // engines at once, is refused.
    EXPECT_FALSE(install::ReadDatabaseTime(3, time));
    ::DeleteFileW(updateFile.c_str());
    // With the file gone the read fails in the same way as with a missing label.
    EXPECT_FALSE(install::ReadDatabaseTime(install::kEngineBitdefender, time));
}

// Expected states: 0 when no carried engine has its presence file, 1 when one is there and none is
// newer than the carried time, 2 when at least one is newer. In "second engine newer" the first
// engine is older (1 against 1457480645) but the second is newer (5 against 3), and that alone
// makes the result 2.
TEST(DatabaseState, RefusesOnlyNewerInstalledDatabases) {
    SuiteFixture suite;
    const std::wstring plugins = suite.EngineRoot() + L"\\bd\\Plugins\\";
    const std::wstring savapi = suite.EngineRoot() + L"\\savapi\\";
    auto& cfg = config::Config();
    const struct {
        const char* name;
        // 1 selects the first engine, 2 the second, 3 both. An engine that is not selected is left
        // out even when its files are newer, as "engine not carried" shows.
        uint32_t flags;
        const wchar_t* embeddedBd;
        // Without this file the update time is not considered: 1999999999 on its own still gives
        // state 0.
        const char* bdPresence;  // presence file name or null
        const char* bdTime;      // update_BD.txt time or null
        const char* aviraPresence;
        const char* aviraTime;
        int state;
    } cases[] = {
        {"nothing installed", 3, L"1457480645", nullptr, nullptr, nullptr, nullptr, 0},
        {"equal is not newer", 1, L"1457480645", "emalware.001", "1457480645", nullptr, nullptr, 1},
        {"newer, same digits", 1, L"1457480645", "emalware.002", "1457480646", nullptr, nullptr, 2},
        {"embedded has more digits", 1, L"14574806450", "emalware.003", "1457480646", nullptr, nullptr, 1},
        {"update file without presence file", 1, L"1457480645", nullptr, "1999999999", nullptr, nullptr, 0},
        {"presence without update file", 1, L"1457480645", "emalware.001", nullptr, nullptr, nullptr, 1},
        {"engine not carried", 2, L"1457480645", "emalware.001", "1999999999", nullptr, nullptr, 0},
        {"second engine newer", 3, L"1457480645", "emalware.001", "1", "vbase000.vdf", "5", 2},
        {"second engine by aebb.dll, not newer", 2, L"0", nullptr, nullptr, "aebb.dll", "0", 1},
        {"older with LF line ends", 1, L"1457480645", "emalware.001", "1457480600\n7.1\n", nullptr, nullptr,
         1},
        {"older with a trailing blank", 1, L"1457480645", "emalware.001", "1457480600 ", nullptr, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the previous case would otherwise count for this one, since all cases share one
        // engine folder.
        install::DeleteFolderTree(suite.EngineRoot(), false);
        // The configuration is shared by the whole program, so every case sets all three fields it
        // depends on.
        cfg.payloadFlags = c.flags;
        cfg.firstEngineTime = c.embeddedBd;
        // Fixed for all cases: an installed second engine with time 5 is newer than this, one with
        // time 0 is not.
        cfg.secondEngineTime = L"3";
        // Only the file's existence matters, so one byte will do. The name is widened character by
        // character, which works because the names are plain ASCII.
        if (c.bdPresence)
            WriteFileBytes(plugins + std::wstring(c.bdPresence, c.bdPresence + strlen(c.bdPresence)), "x");
        // The time is placed between the label and a line end, so a case can add its own ending:
        // "1457480600\n7.1\n" puts an LF right after the digits.
        if (c.bdTime)
            WriteFileBytes(plugins + L"update_BD.txt", std::string("Update time GMT: ") + c.bdTime + "\r\n");
        if (c.aviraPresence)
            WriteFileBytes(savapi + std::wstring(c.aviraPresence, c.aviraPresence + strlen(c.aviraPresence)),
                           "x");
        if (c.aviraTime)
            WriteFileBytes(savapi + L"update_AVIRA.txt", std::string("Update time GMT: ") + c.aviraTime);
        EXPECT_EQ(install::GetDatabaseState(), c.state);
    }
    // The last case leaves the first engine selected, and later tests in this program see the same
    // configuration object.
    cfg.payloadFlags = 0;
}

// The folder is returned with a closing backslash and may have at most 259 characters including
// it, which leaves one place for the terminator in a MAX_PATH buffer of 260. A longer value gives
// an empty string, not a shortened path.
TEST(DatabaseState, SuiteFolderValueLimits) {
    SuiteFixture suite;
    // The fixture registers its folder without a closing backslash, so this one was added by the
    // call.
    EXPECT_EQ(install::DatabaseCheckFolder(), suite.folder() + L"\\");
    // The value is changed in the 32-bit registry view, whatever the bitness of Windows.
    HKEY key = nullptr;
    ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key);
    // The registry takes the size in bytes and expects the terminator to be counted, hence the + 1
    // before the multiplication.
    auto setPath = [&](const std::wstring& value) {
        ::RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    // 3 + 256 = 259 characters fit by themselves, but the added backslash would make 260.
    setPath(L"C:\\" + std::wstring(256, L'a'));  // 259 without "\": no room for one
    EXPECT_EQ(install::DatabaseCheckFolder(), L"");
    // 3 + 255 + 1 = 259: nothing has to be added, so the longest accepted value comes back
    // unchanged.
    setPath(L"C:\\" + std::wstring(255, L'a') + L"\\");  // 259 with "\"
    EXPECT_EQ(install::DatabaseCheckFolder(), L"C:\\" + std::wstring(255, L'a') + L"\\");
    setPath(L"C:\\" + std::wstring(257, L'a'));  // 260
    EXPECT_EQ(install::DatabaseCheckFolder(), L"");
    ::RegCloseKey(key);
}

}  // namespace
