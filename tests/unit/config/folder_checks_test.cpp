/*
 * Tests how drives are classified and how a folder is judged usable. The classification runs on
 * plain values, while the folder tests create real folders and files below the temporary folder
 * and compare result codes. Drives that an ordinary machine lacks are covered by a last test,
 * which takes its paths and expected codes from an environment variable and is skipped without it.
 */
#include "config/folder_checks.h"

#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "prepared_cases.h"

namespace {

using config::CheckFolderUsable;
using config::DriveClassFor;

// Builds a path and creates nothing, so callers can start from a missing folder. The process id
// keeps parallel runs apart. GetTempPathW ends its result with a backslash, hence none before
// "folder_checks_".
std::wstring TempFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    std::wstring folder =
        std::wstring(temp) + L"folder_checks_" + std::to_wstring(::GetCurrentProcessId()) + L"\\" + name;
    return folder;
}

bool IsDirectory(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The bus matters for fixed disks: DRIVE_FIXED changes from local to removable when usb is true.
// Unknown types and missing roots fall back to the local disk class.
TEST(DriveClass, ByDriveTypeAndBus) {
    const struct {
        UINT type;
        bool usb;
        config::DriveClass expected;
    } cases[] = {
        {DRIVE_UNKNOWN, false, config::kDriveLocalDisk},
        {DRIVE_NO_ROOT_DIR, false, config::kDriveLocalDisk},
        {DRIVE_FIXED, false, config::kDriveLocalDisk},
        {DRIVE_FIXED, true, config::kDriveRemovable},  // a USB hard disk is not a local disk
        {DRIVE_REMOVABLE, false, config::kDriveRemovable},
        {DRIVE_REMOTE, false, config::kDriveNetwork},
        {DRIVE_CDROM, false, config::kDriveCdRom},
        {DRIVE_RAMDISK, false, config::kDriveRamDisk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveClassFor(c.type, c.usb), c.expected) << c.type << " usb=" << c.usb;
}

TEST(DriveClass, NonLettersAndLowerCase) {
    EXPECT_EQ(config::GetDriveClass(L'1'), config::kDriveLocalDisk);
    EXPECT_EQ(config::GetDriveClass(L'\\'), config::kDriveLocalDisk);
    // Compares two calls instead of naming a class, because what drive C is depends on the
    // machine.
    EXPECT_EQ(config::GetDriveClass(L'c'), config::GetDriveClass(L'C'));
}

TEST(FolderChecks, PathLengthCodes) {
    // The cast picks the pointer overload; a bare nullptr could also be meant for the string one.
    EXPECT_EQ(CheckFolderUsable(static_cast<const wchar_t*>(nullptr)), config::kResultBadFolderPath);
    EXPECT_EQ(CheckFolderUsable(L"C:\\"), config::kResultBadFolderPath);
    // 3 characters of "C:\" and 257 letters make 260, which leaves no room for the terminating
    // null in a MAX_PATH buffer.
    EXPECT_EQ(CheckFolderUsable(L"C:\\" + std::wstring(257, L'a')),
              config::kResultBadFolderPath);  // 260 characters
}

TEST(FolderChecks, CreatesMissingFoldersAndLeavesNoProbe) {
    // None of the three levels exists yet, so the check has to create the whole chain.
    const std::wstring folder = TempFolder(L"a\\b\\c");
    ASSERT_EQ(CheckFolderUsable(folder), config::kResultOk);
    EXPECT_TRUE(IsDirectory(folder));
    WIN32_FIND_DATAW found;
    // The check tries out writing with a file of this name pattern; a match would mean that it was
    // not removed.
    HANDLE find = ::FindFirstFileW((folder + L"\\writeable_test_*").c_str(), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "probe file left behind";
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
    // Another missing folder: IsWritableFolder has to cope with one as well when called directly.
    EXPECT_TRUE(config::IsWritableFolder(TempFolder(L"x\\y")));
}

TEST(FolderChecks, FolderThatCannotBeCreatedGives108) {
    // An empty name gives a path that ends in a backslash, so "plain_file" is appended without a
    // separator. The parent is created here so that this test does not depend on another having
    // run.
    const std::wstring parent = TempFolder(L"");
    ::SHCreateDirectory(nullptr, parent.c_str());
    const std::wstring blocker = parent + L"plain_file";
    HANDLE file = ::CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // The file is closed before the checks, so they fail because a file stands where a folder is
    // needed and not because of a sharing conflict.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    EXPECT_FALSE(config::IsWritableFolder(blocker + L"\\sub"));
    EXPECT_EQ(CheckFolderUsable(blocker + L"\\sub"), config::kResultCannotPrepare);
}

// Cases on drives that the end-to-end test prepares in the prefix (a network drive, a nearly
// full one, a read-only folder): "PATH=CODE;..." in VDB_FOLDER_CHECK_CASES. Skipped elsewhere.
TEST(PreparedDrives, CodesOfCheckFolderUsable) {
    const char* spec = std::getenv("VDB_FOLDER_CHECK_CASES");
    if (!spec || !*spec) GTEST_SKIP() << "run by tests/e2e/test_suite_folders.py";
    const auto cases = testcases::ParsePreparedCases(spec);
    // A specification that yields no cases must fail; otherwise the loop would check nothing and
    // the test would pass.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        ASSERT_FALSE(c.first.empty()) << c.second;
        EXPECT_EQ(CheckFolderUsable(c.first), std::atoi(c.second.c_str()))
            << std::string(c.first.begin(), c.first.end());
    }
}

}  // namespace
