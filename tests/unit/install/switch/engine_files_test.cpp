// Placing files into the engine folder (free, in use, protected, the main program), the
// engine switches and the "SetupKilled" marker.
#include "install/switch/engine_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/app_paths.h"
#include "install/engine_database.h"
#include "install/switch/folder_tree.h"
#include "install/suite_control/setup_marker.h"
#include "install_test_support.h"

namespace {

using install::ReplaceOutcome;
using installtest::ReadFileBytes;
using installtest::TempFolder;
using installtest::WriteFileBytes;

// Windows paths compare without case, so tests lower both sides before searching one text in
// another.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), ::towlower);
    return s;
}

// The delayed renames the system keeps for the next restart, as one lower-case text.
std::wstring PendingRenames() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                        KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    // Room for 65536 characters. A longer value makes the query fail, and the function then
    // returns an empty text, just as when no rename is pending.
    std::wstring value(65536, L'\0');
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LONG result = ::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(&value[0]), &bytes);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS) return {};
    // The query reports bytes, so the length is halved to get characters.
    value.resize(bytes / sizeof(wchar_t));
    // The value is a list of strings ended by zeros. With bars in their place it can be searched
    // and printed as one text.
    std::replace(value.begin(), value.end(), L'\0', L'|');
    return Lower(value);
}

// Counts the files directly in the folder and does not descend. A folder that cannot be searched
// counts as 0.
size_t CountFiles(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    size_t count = 0;
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        // Skipping directories also skips the "." and ".." entries.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return count;
}

class EngineFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = work / L"source.bin";
        WriteFileBytes(source, "new engine file");
        // Only the path is set, the folder is not created. Tests that need it beforehand create it
        // themselves.
        engine = work / L"engine\\bd";
    }
    TempFolder work;
    std::wstring source, engine;
};

TEST_F(EngineFilesTest, AFreeTargetIsReplacedByOneRenameAndLeavesNothingBehind) {
    // The engine folder and "deep" are both missing at this point, so the replacement has to
    // create the whole chain.
    const std::wstring absent = engine + L"\\deep\\new.dat";
    EXPECT_EQ(install::ReplaceEngineFile(source.c_str(), absent.c_str()), ReplaceOutcome::kReplaced);
    EXPECT_EQ(ReadFileBytes(absent), "new engine file");

    const std::wstring existing =
        engine + L"\\safemon.dll";  // protected names are replaced as usual when free
    WriteFileBytes(existing, "old");
    EXPECT_EQ(install::ReplaceEngineFile(source.c_str(), existing.c_str()), ReplaceOutcome::kReplaced);
    EXPECT_EQ(ReadFileBytes(existing), "new engine file");

    const std::wstring readOnly = engine + L"\\readonly.dat";
    WriteFileBytes(readOnly, "old");
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    // Whether the read-only file is replaced directly or moved aside is left open; it must not
    // wait for a restart.
    EXPECT_NE(install::ReplaceEngineFile(source.c_str(), readOnly.c_str()), ReplaceOutcome::kDeferred);
    EXPECT_EQ(ReadFileBytes(readOnly), "new engine file");
    // The two are safemon.dll and readonly.dat. new.dat lies in the "deep" subfolder, which
    // CountFiles does not enter.
    EXPECT_EQ(CountFiles(engine), 2u) << "no staging copy may stay beside the targets";
}

TEST_F(EngineFilesTest, NoSourceCreatesOnlyTheFolder) {
    const std::wstring target = engine + L"\\sub\\x.dat";
    // The target's folder is created even though the source turns out to be missing. FileExists
    // below is true for a folder as well.
    EXPECT_EQ(install::ReplaceEngineFile((work / L"missing").c_str(), target.c_str()),
              ReplaceOutcome::kNotReplaced);
    EXPECT_TRUE(installtest::FileExists(engine + L"\\sub"));
    EXPECT_FALSE(installtest::FileExists(target));
    EXPECT_EQ(install::ReplaceEngineFile(nullptr, target.c_str()), ReplaceOutcome::kNotReplaced);
    EXPECT_EQ(install::ReplaceEngineFile(source.c_str(), nullptr), ReplaceOutcome::kNotReplaced);
}

TEST_F(EngineFilesTest, ALoadedModuleIsMovedAsideAndReplacedAtOnce) {
    const std::wstring target = engine + L"\\vdbup.dll";
    install::CreateComplexDir(engine);
    // A real library is needed here, because LoadLibraryW would reject a file of plain text.
    ASSERT_TRUE(::CopyFileW(installtest::SevenZipDll().c_str(), target.c_str(), FALSE));
    HMODULE loaded = ::LoadLibraryW(target.c_str());
    ASSERT_NE(loaded, nullptr);

    // Windows refuses to overwrite a loaded module but lets it be renamed within its volume. The
    // old file therefore steps aside and the new one takes its name at once.
    EXPECT_EQ(install::ReplaceEngineFile(source.c_str(), target.c_str()), ReplaceOutcome::kMovedAside);
    EXPECT_EQ(ReadFileBytes(target), "new engine file");
    EXPECT_EQ(CountFiles(engine), 2u) << "the old module, renamed aside";
    // The aside copy cannot be deleted while it is loaded, so its removal is looked for among the
    // delayed renames, by folder and the start of its name.
    EXPECT_NE(PendingRenames().find(Lower(engine) + L"\\tar"), std::wstring::npos)
        << "aside copy deleted at restart";
    ::FreeLibrary(loaded);
}

TEST_F(EngineFilesTest, HeldOrProtectedTargetsAreSwappedAtTheNextRestart) {
    // The main program has to be the last case: MainProgramReplaced stays true once set, and each
    // round begins by expecting false.
    const struct {
        const wchar_t* name;
        bool loadInsteadOfHold;
        bool mainProgram;
    } cases[] = {
        {L"held.dat", false, false},
        {L"safemon.dll", true, false},  // protected: never renamed aside
        {L"TarvoUdiskGuard.dll", false, false},
        {L"VaRazaVadi.exe", false, true},  // the suite's main program: not started afterwards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring target = engine + L"\\" + c.name;
        HMODULE loaded = nullptr;
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.loadInsteadOfHold) {
            install::CreateComplexDir(engine);
            ASSERT_TRUE(::CopyFileW(installtest::SevenZipDll().c_str(), target.c_str(), FALSE));
            loaded = ::LoadLibraryW(target.c_str());
            ASSERT_NE(loaded, nullptr);
        } else {
            WriteFileBytes(target, "old");
        }
        // Read before the exclusive handle is opened, since that handle would refuse this read
        // too.
        const std::string before = ReadFileBytes(target);
        if (!c.loadInsteadOfHold) {
            // A share mode of 0 refuses every other opening, including the one for deletion that a
            // rename needs. The file can thus be neither overwritten nor moved aside.
            held = ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        EXPECT_FALSE(install::MainProgramReplaced());

        EXPECT_EQ(install::ReplaceEngineFile(source.c_str(), target.c_str()), ReplaceOutcome::kDeferred);
        // Handle and module are released before the comparison, because the held file could not be
        // read otherwise.
        if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
        if (loaded) ::FreeLibrary(loaded);
        EXPECT_EQ(ReadFileBytes(target), before) << "the old file stays until the restart";
        const std::wstring pending = PendingRenames();
        EXPECT_NE(pending.find(L"!\\??\\" + Lower(target)), std::wstring::npos) << pending;
        EXPECT_EQ(install::MainProgramReplaced(), c.mainProgram);
    }
}

TEST(EngineSwitches, FollowTheValueTable) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"software\\TarvoHalvex\\DeepScan", 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Returns false when the value is absent, which the loop uses to show that the second switch
    // was not written.
    auto read = [&](const wchar_t* name, DWORD& value) {
        DWORD bytes = sizeof(value);
        return ::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes) ==
               ERROR_SUCCESS;
    };
    // Of the values tried, 1, 3, 4 and 5 end as 1. An absent value, 0, 2, 6 and 0xFFFFFFFF end as
    // 2.
    const struct {
        bool present;
        DWORD before;
        DWORD after;
    } cases[] = {{false, 0, 2}, {true, 0, 2}, {true, 1, 1}, {true, 2, 2},         {true, 3, 1},
                 {true, 4, 1},  {true, 5, 1}, {true, 6, 2}, {true, 0xFFFFFFFF, 2}};
    for (const auto& c : cases) {
        ::RegDeleteValueW(key, L"EnableBD");
        ::RegDeleteValueW(key, L"EnableAvira");
        // The first row leaves the value absent, which is a different starting state from a stored
        // 0.
        if (c.present)
            ::RegSetValueExW(key, L"EnableBD", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.before),
                             sizeof(DWORD));
        install::SetEngineSwitches(1);
        DWORD value = 0;
        ASSERT_TRUE(read(L"EnableBD", value));
        EXPECT_EQ(value, c.after) << "before " << c.before;
        EXPECT_FALSE(read(L"EnableAvira", value)) << "second engine not carried: untouched";
    }
    // The second switch is still absent here, so with two engines it gets the same 2 as an absent
    // first switch.
    install::SetEngineSwitches(2);
    DWORD avira = 0;
    EXPECT_TRUE(read(L"EnableAvira", avira));
    EXPECT_EQ(avira, 2u);
    ::RegCloseKey(key);
}

TEST(SetupMarker, IsRemovedWithItsKeyOnlyWhenNothingElseIsLeft) {
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, KEY_WOW64_32KEY, 0);
    // The key was deleted just before, so the marker is the only thing in it and its removal must
    // take the key along.
    EXPECT_TRUE(install::SetSetupMarker(1));
    EXPECT_TRUE(install::IsSetupMarkerSet());
    install::RemoveSetupMarker();
    EXPECT_FALSE(install::IsSetupMarkerSet());
    HKEY key = nullptr;
    // The view is named explicitly, because a 64-bit process would otherwise look at a different
    // key from the one deleted above.
    EXPECT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0, KEY_READ | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);

    installtest::SuiteFixture suite;  // registers "Path"
    install::SetSetupMarker(3);
    install::RemoveSetupMarker();
    EXPECT_FALSE(install::IsSetupMarkerSet());
    // The folder is derived from the registered "Path", so a right answer shows that the key
    // outlived the marker. It comes back with a closing backslash.
    EXPECT_EQ(install::DatabaseCheckFolder(), suite.folder() + L"\\") << "the key and its Path stay";
}

}  // namespace
