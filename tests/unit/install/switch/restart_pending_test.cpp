// Which engine files still wait for the next restart: the destinations of the session
// manager's pending renames below the engine folder.
#include "install/switch/restart_pending.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/unique_handle.h"

namespace {

// Path below HKEY_LOCAL_MACHINE. The value under it lists strings in pairs, source then
// destination, and an empty destination asks for the source to be deleted.
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

TEST(PendingRenamePairs, SourcesAndDestinationsWithoutMarksAndWithoutDeletions) {
    // Strings pair up by position. In "deletion left out", old.tmp pairs with the empty string and
    // so adds a source but no target, then C:\s pairs with C:\t. That makes two sources and one
    // target, so the two lists can differ in length. The closing empty string adds to neither
    // list.
    const struct {
        const char* name;
        std::vector<std::wstring> value;
        std::vector<std::wstring> targets;
        std::vector<std::wstring> sources;
    } cases[] = {
        {"empty", {}, {}, {}},
        {"replace mark and prefix",
         {L"\\??\\C:\\e\\Tar1.tmp", L"!\\??\\C:\\e\\a.dll", L""},
         {L"C:\\e\\a.dll"},
         {L"C:\\e\\Tar1.tmp"}},
        {"plain rename", {L"\\??\\C:\\x", L"\\??\\C:\\y"}, {L"C:\\y"}, {L"C:\\x"}},
        {"deletion left out",
         {L"\\??\\C:\\e\\old.tmp", L"", L"\\??\\C:\\s", L"!\\??\\C:\\t", L""},
         {L"C:\\t"},
         {L"C:\\e\\old.tmp", L"C:\\s"}},
        {"source without destination", {L"\\??\\C:\\lonely"}, {}, {L"C:\\lonely"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(install::PendingRenameTargets(c.value), c.targets);
        EXPECT_EQ(install::PendingRenameSources(c.value), c.sources);
    }
}

TEST(PendingEngineReplacements, OnlyTargetsBelowTheEngineFolderCount) {
    // Each zero is appended as a character of its own, because a literal converted to std::wstring
    // ends at its first zero. The deletion puts two zeros in a row before the end of the list, so
    // a double zero alone does not mark that end.
    const std::wstring pending =
        std::wstring(L"\\??\\C:\\Suite\\deepscan\\SDEng\\bd\\Tar1.tmp") + L'\0' +
        L"!\\??\\C:\\Suite\\DeepScan\\SDEng\\bd\\Plugins\\emalware.001" + L'\0' +
        L"\\??\\C:\\Suite\\deepscan\\SDEng\\bd\\Tar2.tmp" + L'\0' + L"" + L'\0' +  // a deletion
        L"\\??\\C:\\Other\\Tar3.tmp" + L'\0' + L"!\\??\\C:\\Other\\x.dll" + L'\0' + L'\0';
    fw::UniqueHkey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                key.put(), nullptr),
              ERROR_SUCCESS);
    // The byte count covers both closing zeros, since they are part of the string's size.
    ASSERT_EQ(::RegSetValueExW(key.get(), L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                               reinterpret_cast<const BYTE*>(pending.data()),
                               static_cast<DWORD>(pending.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);

    // The pending path says DeepScan while its sources say deepscan, and the result keeps the
    // spelling of the destination.
    EXPECT_EQ(install::PendingEngineReplacements(L"C:\\Suite"),
              std::vector<std::wstring>{L"C:\\Suite\\DeepScan\\SDEng\\bd\\Plugins\\emalware.001"});
    EXPECT_EQ(install::PendingEngineReplacements(L"C:\\Elsewhere\\"), std::vector<std::wstring>{});

    ::RegDeleteValueW(key.get(), L"PendingFileRenameOperations");
    // A missing value gives an empty list, just as a value without a match does.
    EXPECT_EQ(install::PendingEngineReplacements(L"C:\\Suite"), std::vector<std::wstring>{});
}

}  // namespace
