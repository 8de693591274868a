// What an engine file becomes at the next restart, from the session manager's pending renames:
// the "already current" check compares that file, so a deferred replacement is not registered
// a second time.
#include "install/release_check.h"

#include <gtest/gtest.h>

namespace {

using Files = std::map<std::wstring, std::wstring>;

TEST(FilesAfterRestart, FollowsThePendingRenamesInOrder) {
    const struct {
        const char* name;
        std::vector<std::wstring> pending;
        Files expected;
    } cases[] = {
        {"a deferred replacement",
         {L"\\??\\C:\\E\\Tar1.tmp", L"!\\??\\C:\\E\\Emalware.001"},
         {{L"c:\\e\\tar1.tmp", L""}, {L"c:\\e\\emalware.001", L"C:\\E\\Tar1.tmp"}}},
        {"a deletion", {L"\\??\\C:\\E\\old.dat", L""}, {{L"c:\\e\\old.dat", L""}}},
        {"the later of two replacements wins",
         {L"\\??\\C:\\E\\Tar1.tmp", L"!\\??\\C:\\E\\x", L"\\??\\C:\\E\\Tar2.tmp", L"!\\??\\C:\\E\\x"},
         {{L"c:\\e\\tar1.tmp", L""}, {L"c:\\e\\tar2.tmp", L""}, {L"c:\\e\\x", L"C:\\E\\Tar2.tmp"}}},
        {"a file moved on takes its replacement along",
         {L"\\??\\C:\\E\\Tar1.tmp", L"!\\??\\C:\\E\\x", L"\\??\\C:\\E\\x", L"\\??\\C:\\E\\y"},
         {{L"c:\\e\\tar1.tmp", L""}, {L"c:\\e\\x", L""}, {L"c:\\e\\y", L"C:\\E\\Tar1.tmp"}}},
        {"a source without its destination is ignored", {L"\\??\\C:\\E\\x"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(install::FilesAfterRestart(c.pending), c.expected) << c.name;
}

}  // namespace
