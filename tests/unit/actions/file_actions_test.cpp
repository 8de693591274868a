/*
 * Runs [file] scripts against real files below the common program files folder and checks what is
 * left on disk afterwards. A second test calls the tree deletion directly with paths it must
 * refuse.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include "actions_fixture.h"
#include "install/script_file_actions.h"

namespace install {
namespace {

using test::MakeFileWithFolders;
using test::RunScriptText;

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(FileSection, DeldirRemovesTheTreeWithReadOnlyFilesAndIgnoresFiles) {
    wchar_t programs[MAX_PATH];
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, programs, CSIDL_PROGRAM_FILES_COMMON, FALSE));
    const std::wstring root = std::wstring(programs) + L"\\VdbTree";
    MakeFileWithFolders(root + L"\\a\\b\\deep.txt");
    MakeFileWithFolders(root + L"\\locked.txt");
    ::SetFileAttributesW((root + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    MakeFileWithFolders(std::wstring(programs) + L"\\VdbPlain.txt");

    // The plain file must survive three lines: deldir aimed at a file, a folder macro that does
    // not exist, and the action name "remove".
    RunScriptText(
        L"[file]\n"
        L"1=deldir|commonfiles|VdbTree\n"
        L"2=deldir|commonfiles|VdbPlain.txt\n"  // not a directory: stays
        L"3=delfile|nosuchmacro|VdbPlain.txt\n"
        L"4=remove|commonfiles|VdbPlain.txt\n");
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(std::wstring(programs) + L"\\VdbPlain.txt"));

    // Deleting the same file now shows that it was removable all along, and that action and macro
    // names match in mixed case.
    RunScriptText(L"[file]\n1=DelFile|CommonFiles|VdbPlain.txt\n");
    EXPECT_FALSE(Exists(std::wstring(programs) + L"\\VdbPlain.txt"));
}

TEST(FileSection, TreeDeletionRefusesPathsOfTheFullLength) {
    EXPECT_FALSE(DeleteDirectoryTree(L""));
    // 3 + 260 = 263 characters, more than a MAX_PATH buffer holds.
    EXPECT_FALSE(DeleteDirectoryTree(L"C:\\" + std::wstring(MAX_PATH, L'x')));
}

}  // namespace
}  // namespace install
