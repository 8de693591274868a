/*
 * Checks ExpandFolderMacro, which replaces the text in place and returns whether it knew the
 * macro. Expected folders come from the shell and from the Office keys that PrepareMacroMachine
 * writes; main calls it before any test because the macro table is built once per process. The
 * second argument asks for the native folder. That matters only to a 32-bit program on 64-bit
 * Windows, so of the last two tests one is always skipped.
 */
#include "install/script/path_macros.h"

#include <shlobj.h>
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "macro_fixture.h"

namespace install {
namespace {

// Asking the system keeps the expectations right for any Windows language or drive. The buffer
// starts zeroed, so a failed lookup gives an empty string.
std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
    return path;
}

// Percent signs belong to a macro's name: "%programfiles%" is unknown although "programfiles"
// expands, while the Office names are known with them.
TEST(FolderMacros, NamesExpandWithoutCaseAndOnlyAsWritten) {
    struct Case {
        const wchar_t* macro;
        bool expands;
        // The text expected after the call, also where nothing expands: a caller cannot count on
        // getting its original spelling back.
        std::wstring folder;
    } cases[] = {
        {L"ProgramFiles", true, ShellFolder(CSIDL_PROGRAM_FILES)},
        {L"programfiles(x86)", true, ShellFolder(CSIDL_PROGRAM_FILES)},
        {L"%programfiles%", false, L"%programfiles%"},
        {L"SystemRoot", true, L"C:\\"},
        {L"startmenu", true, ShellFolder(CSIDL_STARTMENU)},
        {L"common_appdata", true, ShellFolder(CSIDL_COMMON_APPDATA)},
        {L"%WORD2010DIR%", true, test::kWord2010Folder},  // stored without its trailing backslash
        {L"%office2000dir%", true, test::kOffice2000Folder},
        {L"%excel2010dir%", false, L"%excel2010dir%"},  // no such installation
        {L"%office2007commdir%", true,
         ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\Microsoft Shared\\OFFICE12"},
        {L"%office2003commdir%", false, L"%office2003commdir%"},
        {L"NoSuchMacro", false, L"nosuchmacro"},  // left lower-cased
        {L"", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring text = c.macro;
        EXPECT_EQ(ExpandFolderMacro(text, false), c.expands) << std::wstring(c.macro).size();
        EXPECT_EQ(text, c.folder);
    }
}

// The folder is cut from the path in the default value of the class's InprocServer32 key. It keeps
// its closing backslash, unlike the Office folders above.
TEST(FolderMacros, ClassReferenceGivesTheServersFolder) {
    test::WriteText(HKEY_CLASSES_ROOT, L"CLSID\\{0D6E4A43-7C1B-4B53-9C2E-5A0D5E1F0A01}\\InprocServer32", L"",
                    L"C:\\Program Files\\Tarvo\\shellext.dll");
    // This class is registered but has no InprocServer32 key, so there is no path to take a folder
    // from and the call returns false.
    test::WriteText(HKEY_CLASSES_ROOT, L"CLSID\\{0D6E4A43-7C1B-4B53-9C2E-5A0D5E1F0A02}", L"", L"no server");
    std::wstring text = L"clsid:{0D6E4A43-7C1B-4B53-9C2E-5A0D5E1F0A01}";
    EXPECT_TRUE(ExpandFolderMacro(text, false));
    EXPECT_EQ(text, L"C:\\Program Files\\Tarvo\\");
    text = L"CLSID:{0D6E4A43-7C1B-4B53-9C2E-5A0D5E1F0A02}";
    EXPECT_FALSE(ExpandFolderMacro(text, false));
}

// On 32-bit Windows the 64-bit variants must not appear at all.
TEST(FolderMacros, NoNativeFoldersOn32BitWindows) {
    if (test::OnWow64()) GTEST_SKIP() << "64-bit Windows";
    // The table is keyed by lower-case names, so the lookup has to use that spelling.
    EXPECT_EQ(FolderMacroTable().count(L"programfiles(x64)"), 0u);
    std::wstring text = L"programfiles";
    // Asking for the native folder is still allowed here and gives the ordinary one.
    EXPECT_TRUE(ExpandFolderMacro(text, true));
    EXPECT_EQ(text, ShellFolder(CSIDL_PROGRAM_FILES));
}

// On 64-bit Windows this program's program-files folder is the "(x86)" one; asked for the
// native one, it gets the folder without that suffix, and the 64-bit Office rows read the
// 64-bit registry view.
TEST(FolderMacros, NativeFoldersOn64BitWindows) {
    if (!test::OnWow64()) GTEST_SKIP() << "32-bit Windows";
    const std::wstring x86 = ShellFolder(CSIDL_PROGRAM_FILES);
    // The rows below spell out paths on drive C, so a machine with another layout stops here and
    // not with a row of misleading mismatches.
    ASSERT_EQ(x86, L"C:\\Program Files (x86)");
    const struct {
        const wchar_t* macro;
        // Changes the folder for the neutral names only: "programfiles" gives either folder
        // depending on it, while "programfiles(x64)" gives the 64-bit one even when this is false.
        // The last two rows read the same Office key from the two registry views and must not mix
        // them up.
        bool native;
        std::wstring folder;
    } cases[] = {
        {L"programfiles", true, L"C:\\Program Files"},
        {L"ProgramFiles", false, x86},
        {L"commonfiles", true, L"C:\\Program Files\\Common Files"},
        {L"commonfiles", false, ShellFolder(CSIDL_PROGRAM_FILES_COMMON)},
        {L"programfiles(x64)", false, L"C:\\Program Files"},
        {L"%office2010x64sharedir%", false, L"C:\\Program Files\\Common Files\\Microsoft Shared"},
        {L"%word2010x64dir%", false, test::kWord2010x64Folder},
        {L"%word2010dir%", false, test::kWord2010Folder},
    };
    for (const auto& c : cases) {
        std::wstring text = c.macro;
        EXPECT_TRUE(ExpandFolderMacro(text, c.native)) << c.macro;
        EXPECT_EQ(text, c.folder) << c.macro << " native=" << c.native;
    }
}

}  // namespace
}  // namespace install
