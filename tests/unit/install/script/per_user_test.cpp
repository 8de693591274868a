/*
 * Checks that script entries aimed at the current user take effect in several user profiles, down
 * from the profile list and the rewriting of HKCU paths to whole script runs. The tests feed
 * script text to RunScriptText and then look under HKEY_USERS or on disk themselves, so the result
 * is judged apart from the code that made it. They rely on the profiles and identifiers of the
 * users fixture, which must be in place before the per-user manager is first used.
 */
#include <shlobj.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "actions_fixture.h"
#include "install/script/user_registry.h"
#include "users_fixture.h"

namespace install {
namespace {

using namespace test;
using Registry::CMultiUserRegManager;

bool Contains(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The identifiers are told apart by their number of parts: S-1-5-19 has four, S-1-5-21-0-0-0-1000
// has eight. Passing true drops the short form and keeps both real users.
TEST(ProfileList, LeavesOutFourPartIdentifiersOnlyWhenAsked) {
    std::vector<std::wstring> all = Registry::ListProfiles(false);
    std::vector<std::wstring> users = Registry::ListProfiles(true);
    EXPECT_TRUE(Contains(all, kServiceAccount));
    EXPECT_FALSE(Contains(users, kServiceAccount));
    EXPECT_TRUE(Contains(users, kLoggedOnUser));
    EXPECT_TRUE(Contains(users, kSecondUser));
}

TEST(RedirectForUser, MovesHkcuBelowTheUsersHiveOrItsClassesHive) {
    struct Case {
        const wchar_t* userId;
        HKEY root;
        const wchar_t* path;
        bool redirected;
        HKEY newRoot;
        const wchar_t* newPath;
    } cases[] = {
        {L"S-1", HKEY_CURRENT_USER, L"Software\\Tarvo", true, HKEY_USERS, L"S-1\\Software\\Tarvo"},
        {L"S-1", HKEY_CURRENT_USER, L"software\\classes\\CLSID\\x", true, HKEY_USERS,
         L"S-1_Classes\\CLSID\\x"},
        {L"S-1", HKEY_CURRENT_USER, L"Software\\Classes", true, HKEY_USERS, L"S-1_Classes"},
        {L"S-1", HKEY_CURRENT_USER, L"Software\\ClassesX", true, HKEY_USERS, L"S-1\\Software\\ClassesX"},
        {L"S-1", HKEY_LOCAL_MACHINE, L"Software\\Tarvo", false, HKEY_LOCAL_MACHINE, L"Software\\Tarvo"},
        {L"", HKEY_CURRENT_USER, L"Software\\Tarvo", false, HKEY_CURRENT_USER, L"Software\\Tarvo"},
    };
    for (const Case& c : cases) {
        // Root and path are rewritten in place, so every case works on its own copies. With a
        // false result both must come back unchanged, as the HKLM row and the row with an empty
        // user show.
        HKEY root = c.root;
        std::wstring path = c.path;
        EXPECT_EQ(Registry::RedirectForUser(c.userId, root, path), c.redirected) << c.path;
        EXPECT_EQ(root, c.newRoot) << c.path;
        // Software\Classes has to match as a whole component without regard to case:
        // "software\classes\CLSID\x" becomes "S-1_Classes\CLSID\x", while "Software\ClassesX"
        // stays an ordinary key below "S-1".
        EXPECT_EQ(path, c.newPath);
    }
}

TEST(PerUserRegistry, HkcuEntriesReachEveryProfileWithTheirValues) {
    RunScriptText(
        L"[reg]\n"
        L"1=writevalue|HKCU|Software\\VdbPerUser|Mark|REG_SZ|both\n"
        L"2=writevalue|hkcu|Software\\VdbPerUser|Count|REG_DWORD|7\n"
        L"3=deleteval|HKCU|Software\\VdbPerUser|Old\n"
        L"4=writevalue|HKCU|Software\\Classes\\VdbClass|Kind|REG_SZ|classes\n");
    // The hive of the second user is loaded by now and stays loaded for the process.
    for (const wchar_t* user : {kLoggedOnUser, kSecondUser}) {
        const std::wstring key = std::wstring(user) + L"\\Software\\VdbPerUser";
        std::wstring text;
        EXPECT_TRUE(ReadText(HKEY_USERS, key, L"Mark", text)) << user;
        EXPECT_EQ(text, L"both");
        DWORD count = 0;
        EXPECT_TRUE(ReadDword(HKEY_USERS, key, L"Count", count)) << user;
        EXPECT_EQ(count, 7u);
        // The fixture put Old into the second user's hive before it was saved, so its absence
        // there shows that deleteval reached that profile.
        EXPECT_FALSE(ReadText(HKEY_USERS, key, L"Old", text)) << user;
    }
    std::wstring kind;
    EXPECT_TRUE(ReadText(HKEY_USERS, std::wstring(kSecondUser) + L"_Classes\\VdbClass", L"Kind", kind));
    EXPECT_EQ(kind, L"classes");
    // Placeholder was saved into the second user's UsrClass.dat. Finding it shows that the real
    // classes hive is mounted, next to the value the script has just written.
    EXPECT_TRUE(KeyExists(HKEY_USERS, std::wstring(kSecondUser) + L"_Classes\\Placeholder"));
}

TEST(PerUserFolders, DesktopPerProfileCommonFolderOnceAndTheShellAsLastResort) {
    const CMultiUserRegManager& manager = CMultiUserRegManager::Instance();
    ASSERT_TRUE(manager.Ready());
    std::vector<std::wstring> desktops;
    EXPECT_TRUE(manager.GetUserFolders(0, desktops));
    // Comparing whole vectors also fixes the order, logged-on user first, and fails on a duplicate
    // or an additional profile.
    EXPECT_EQ(desktops, (std::vector<std::wstring>{std::wstring(kLoggedOnProfile) + L"\\Desktop",
                                                   std::wstring(kSecondProfile) + L"\\Desktop"}));

    std::vector<std::wstring> common;
    EXPECT_TRUE(manager.GetUserFolders(25, common));  // "Common Desktop" of the machine
    ASSERT_EQ(common.size(), 1u);
    // A percent sign left in the path would mean that an environment variable was not expanded.
    EXPECT_EQ(common[0].find(L'%'), std::wstring::npos);

    std::vector<std::wstring> shell;
    EXPECT_TRUE(manager.GetUserFolders(16, shell));  // no "User Shell Folders" name for it
    wchar_t own[MAX_PATH];
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, own, 16, FALSE));
    // The expected list is the shell's own answer for the same folder number, a single path and
    // not one for each profile.
    EXPECT_EQ(shell, std::vector<std::wstring>{own});
}

TEST(PerUserFolders, DelfileOnTheDesktopDeletesFromEveryProfile) {
    const std::wstring first = std::wstring(kLoggedOnProfile) + L"\\Desktop\\xxx.lnk";
    const std::wstring second = std::wstring(kSecondProfile) + L"\\Desktop\\xxx.lnk";
    MakeFileWithFolders(first);
    MakeFileWithFolders(second);
    // One entry that names the desktop by a word has to become one deletion per profile.
    RunScriptText(L"[file]\nfile1=delfile|desktop|xxx.lnk\n");
    EXPECT_EQ(::GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW(second.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace install
