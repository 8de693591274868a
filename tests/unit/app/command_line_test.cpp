/*
 * Feeds command lines to CCommandLine and checks the resulting switch table: keys, values,
 * quoting, duplicates and absent entries. Most tests pass the text in directly. The null-text case
 * needs a real process command line, so the last test starts this program again with known
 * switches; main hands that run to ProbeProcessCommandLine, whose exit code carries the verdict
 * back.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "command_line_probe.h"
#include "framework/unique_handle.h"

using app::CCommandLine;

namespace {

struct SwitchCase {
    const wchar_t* commandLine;
    const wchar_t* key;
    const wchar_t* expected;  // null: absent
};

// Folds both results of a lookup into one string. "<untouched>" would appear if Lookup reported
// success without writing the value, so it cannot pass for an empty one.
std::wstring Describe(const CCommandLine& table, const wchar_t* key) {
    std::wstring value = L"<untouched>";
    return table.Lookup(key, value) ? value : L"<absent>";
}

}  // namespace

class CommandLineSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineSwitches, Lookup) {
    const SwitchCase& c = GetParam();
    CCommandLine table;
    ASSERT_TRUE(table.Parse(c.commandLine, L':'));
    EXPECT_EQ(Describe(table, c.key), c.expected ? c.expected : L"<absent>") << c.commandLine;
}

// A switch needs a slash, so "s -s" yields nothing. The value starts after the first colon and
// keeps later ones: "/s:anything:else" gives "anything:else". When a switch is repeated, the last
// one wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSwitches,
    // clang-format off
    ::testing::Values(
        SwitchCase{L"prog.exe /s", L"s", L""},
        SwitchCase{L"prog.exe /S /Show", L"show", L""},
        SwitchCase{L"prog.exe /s:0", L"s", L"0"},
        SwitchCase{L"prog.exe /s:anything:else", L"s", L"anything:else"},
        // The system splitter removes the quoting of a path with blanks.
        SwitchCase{L"prog.exe \"/src:C:\\My Files\\db.exe\"", L"src", L"C:\\My Files\\db.exe"},
        SwitchCase{L"prog.exe /src:\"C:\\My Files\\db.exe\"", L"src", L"C:\\My Files\\db.exe"},
        // Quote characters left at either end of the value are stripped.
        SwitchCase{L"prog.exe /src:\\\"\"C:\\x.dll\\\"", L"src", L"C:\\x.dll"},
        SwitchCase{L"prog.exe /SRC:C:\\x.dll", L"src", L"C:\\x.dll"},
        SwitchCase{L"prog.exe /src:", L"src", L""},
        SwitchCase{L"prog.exe s -s", L"s", nullptr},
        SwitchCase{L"prog.exe /src:a /src:b", L"src", L"b"},
        SwitchCase{L"prog.exe /Log:C:\\Logs\\Run.txt", L"log", L"C:\\Logs\\Run.txt"}));
// clang-format on

TEST(CommandLine, OrderOfSwitchesDoesNotMatter) {
    CCommandLine a, b;
    ASSERT_TRUE(a.Parse(L"prog.exe /show /s", L':'));
    ASSERT_TRUE(b.Parse(L"prog.exe /s /show", L':'));
    for (const wchar_t* key : {L"s", L"show"}) EXPECT_EQ(Describe(a, key), Describe(b, key));
    // Two switches give two entries: the program name is not counted.
    EXPECT_EQ(a.Size(), 2u);
}

TEST(CommandLine, EmptyCommandLineGivesEmptyTable) {
    CCommandLine table;
    // Empty text is a valid command line without switches; it differs from null, which means the
    // command line of the process.
    EXPECT_TRUE(table.Parse(L"", L':'));
    EXPECT_TRUE(table.Empty());
}

TEST(CommandLine, LookupLeavesOutputAloneWhenAbsent) {
    CCommandLine table;
    ASSERT_TRUE(table.Parse(L"prog.exe /s", L':'));
    std::wstring value = L"keep";
    EXPECT_FALSE(table.Lookup(L"src", value));
    // A null key counts as absent and must not touch the output either.
    EXPECT_FALSE(table.Lookup(nullptr, value));
    EXPECT_EQ(value, L"keep");
    // Keys are stored lower-cased, so an upper-case lookup finds nothing.
    EXPECT_FALSE(table.Lookup(L"S", value));
}

namespace apptest {

int ProbeProcessCommandLine() {
    CCommandLine table;
    // s and log start out non-empty, so finding them empty later proves that Lookup wrote them.
    std::wstring src, s = L"<absent>", log = L"<absent>";
    // Four entries: probe itself plus src, s and log. An extra one, for instance from a path split
    // at its blank, fails here.
    if (!table.Parse(nullptr, L':') || table.Size() != 4 || !table.Lookup(L"src", src) ||
        !table.Lookup(L"s", s) || !table.Lookup(L"log", log))
        return 1;
    return src == L"C:\\Some Folder\\payload.exe" && s.empty() && log.empty() ? kProbeFoundAll : 1;
}

}  // namespace apptest

// This program started again as the probe (main.cpp), with switches it did not get from ctest.
TEST(CommandLine, NullTextParsesTheProcessCommandLine) {
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // The program path is quoted because it may contain blanks. The blank before /probe matters:
    // main searches for " /probe" with it.
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" /probe " + apptest::kProbeSwitches;
    STARTUPINFOW startup = {sizeof(startup)};
    fw::UniqueProcessInformation probe;
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(::CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, probe.put()));
    // A probe still running after 30 seconds fails here, before its exit code is read as if it
    // were final.
    ASSERT_EQ(::WaitForSingleObject(probe.process(), 30000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ASSERT_TRUE(::GetExitCodeProcess(probe.process(), &exitCode));
    // 42 cannot be confused with an ordinary test run, which ends with 0 or 1, or with a failed
    // probe, which returns 1.
    EXPECT_EQ(exitCode, static_cast<DWORD>(apptest::kProbeFoundAll)) << commandLine;
}
