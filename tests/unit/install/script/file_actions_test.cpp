/*
 * Runs [file] sections through RunScriptText and then looks at the disk to see which entries took
 * effect. The tests work on real places of the machine, the common files folder, a folder on drive
 * C and a class key, and create what they need before the script runs. The second test also reads
 * the run log, which has to be opened before the script and closed before it is read.
 */
#include <shlobj.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "actions_fixture.h"
#include "framework/run_log.h"
#include "install/script/script_file_actions.h"

namespace install {
namespace {

using test::MakeFileWithFolders;
using test::RunScriptText;

// True for folders as well as files. Any failure to get the attributes, such as a missing parent
// folder, counts as absent.
bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Entries 2 to 4 must each leave VdbPlain.txt alone: it is not a folder, the macro is unknown, the
// action is unknown. The second script then deletes it, which shows that the file could be deleted
// all along and that action and macro names ignore case.
TEST(FileSection, DeldirRemovesTheTreeWithReadOnlyFilesAndIgnoresFiles) {
    wchar_t programs[MAX_PATH];
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, programs, CSIDL_PROGRAM_FILES_COMMON, FALSE));
    const std::wstring root = std::wstring(programs) + L"\\VdbTree";
    MakeFileWithFolders(root + L"\\a\\b\\deep.txt");
    // Windows refuses to delete a file with the read-only attribute, so the tree goes away only if
    // the action deals with that attribute first.
    MakeFileWithFolders(root + L"\\locked.txt");
    ::SetFileAttributesW((root + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    MakeFileWithFolders(std::wstring(programs) + L"\\VdbPlain.txt");

    RunScriptText(
        L"[file]\n"
        L"1=deldir|commonfiles|VdbTree\n"
        L"2=deldir|commonfiles|VdbPlain.txt\n"  // not a directory: stays
        L"3=delfile|nosuchmacro|VdbPlain.txt\n"
        L"4=remove|commonfiles|VdbPlain.txt\n");
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(std::wstring(programs) + L"\\VdbPlain.txt"));

    RunScriptText(L"[file]\n1=DelFile|CommonFiles|VdbPlain.txt\n");
    EXPECT_FALSE(Exists(std::wstring(programs) + L"\\VdbPlain.txt"));
}

// Reads the bytes unchanged; a missing log gives an empty string, and the count of skipped entries
// then fails.
std::string ReadLog(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The third field names something inside the folder of the second: an entry that climbs out,
// is rooted or names a drive is skipped with a log line, and the entries after it still run.
TEST(FileSection, EntriesThatLeaveTheirFolderAreSkipped) {
    const std::wstring jail = L"C:\\VdbJail";
    const std::wstring inner = jail + L"\\inner";
    // A class reference resolves to its server's folder: here one that the test owns.
    test::WriteText(HKEY_CLASSES_ROOT, L"CLSID\\{0D6E4A43-7C1B-4B53-9C2E-5A0D5E1F0B01}\\InprocServer32", L"",
                    inner + L"\\server.dll");
    // Entries below are relative to "inner", one level under the jail folder, so a single step up
    // still lands in a place the test owns.
    const std::wstring folder = L"CLSID:{0D6E4A43-7C1B-4B53-9C2E-5A0D5E1F0B01}";
    // Each way out has its own target, so a missing file points to the entry that got through.
    // Entry 4, for example, goes from inner to tree, back to inner, up to the jail folder and
    // would hit slashes.txt there.
    for (const wchar_t* name :
         {L"\\up.txt", L"\\drive.txt", L"\\rooted.txt", L"\\slashes.txt", L"\\dots.txt", L"\\kept\\file.txt"})
        MakeFileWithFolders(jail + name);
    MakeFileWithFolders(inner + L"\\inside.txt");
    MakeFileWithFolders(inner + L"\\tree\\deep.txt");

    // The log lies beside the jail folder, not in it, so a deldir entry that got out could not
    // take it along. It is deleted first so that lines of an earlier run are not counted.
    const std::wstring log = jail + L"-steps.log";
    ::DeleteFileW(log.c_str());
    ASSERT_TRUE(fw::OpenRunLog(log));
    // clang-format off
    RunScriptText(L"[file]\n"
                  L"1=delfile|" + folder + L"|..\\up.txt\n"
                  L"2=delfile|" + folder + L"|" + jail + L"\\drive.txt\n"
                  L"3=delfile|" + folder + L"|\\VdbJail\\rooted.txt\n"
                  L"4=delfile|" + folder + L"|tree/../../slashes.txt\n"
                  L"5=delfile|" + folder + L"|...\\dots.txt\n"
                  L"6=deldir|" + folder + L"|..\n"
                  L"7=deldir|" + folder + L"|tree\\..\\..\\kept\n"
                  L"8=delfile|" + folder + L"|inside.txt\n"
                  L"9=deldir|" + folder + L"|tree\n");
    // clang-format on
    fw::CloseRunLog();

    for (const wchar_t* name :
         {L"\\up.txt", L"\\drive.txt", L"\\rooted.txt", L"\\slashes.txt", L"\\dots.txt", L"\\kept\\file.txt"})
        EXPECT_TRUE(Exists(jail + name)) << name;
    // Entry 6 names the jail folder itself; if it ran, "inner" would be gone with everything else.
    EXPECT_TRUE(Exists(inner));
    EXPECT_FALSE(Exists(inner + L"\\inside.txt")) << "the rest of the script runs";
    EXPECT_FALSE(Exists(inner + L"\\tree"));

    const std::string steps = ReadLog(log);
    // Counts the skip message wherever it occurs: entries 1 to 7 must each produce it once, while
    // 8 and 9 stay inside and add nothing.
    size_t skipped = 0;
    for (size_t at = steps.find("leaves its folder"); at != std::string::npos;
         at = steps.find("leaves its folder", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 7u) << steps;
    // The log quotes the name as the script wrote it, not the path it would have resolved to.
    EXPECT_NE(steps.find("script delfile \"..\\up.txt\" leaves its folder: skipped"), std::string::npos)
        << steps;
}

}  // namespace
}  // namespace install
