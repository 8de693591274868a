// Unpacking real 7z archives through the 7z.dll the suite ships: what lands in the output
// folder, what is reported for placement, and every way an archive is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/unique_handle.h"
#include "install/archive/archive_library.h"
#include "install/archive/item_path.h"
#include "install/archive/payload_extraction.h"
#include "install/switch/folder_tree.h"
#include "install_test_support.h"

namespace {

using installtest::ArchiveModule;
using installtest::TempFolder;

// Builds 7z archives, puts each into a module as a resource, runs the extraction or the test mode
// on it and compares the disk with what was reported. The fixture loads the archive library and
// writes the sample files, and Extract unpacks one archive into output. RecordingProgress answers
// for each item and records the calls, so a test can steer a run and inspect it later. The library
// has to be loaded before a run, and two tests swap it for a DLL without CreateObject to see that
// failure.
constexpr UINT kArchiveId = 511;

// abortAt is compared before skip, so it wins if both name the same item.
class RecordingProgress : public install::IExtractCallback {
public:
    void OnExtractBegin(const wchar_t*, const wchar_t*) override { ++begins; }
    int OnExtractItem(UINT32, UINT32, const wchar_t* path, bool, const FILETIME*) override {
        // Noted before the answer is chosen, so asked also holds items that are then skipped or
        // aborted.
        asked.push_back(path);
        if (abortAt == path) return install::kAbortExtraction;
        if (skip == path) return install::kSkipItem;
        return install::kExtractItem;
    }
    void OnItemExtracted(UINT32, UINT32, const wchar_t* path, bool isFolder) override {
        // Folders are left out, so the set can be compared with a list of files.
        if (!isFolder) extracted.insert(path);
    }
    void OnExtractEnd(bool ok) override { ended = ok ? 1 : 0; }

    std::wstring abortAt, skip;
    std::vector<std::wstring> asked;
    std::set<std::wstring> extracted;
    int begins = 0;
    // Stays -1 until OnExtractEnd comes, then 1 for success and 0 for failure.
    int ended = -1;
};

class ExtractionTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs and may unload a
    // library that was never loaded.
    void SetUp() override {
        ASSERT_FALSE(installtest::SevenZipDll().empty()) << "VDB_7Z_DLL is not set";
        ASSERT_TRUE(install::LoadArchiveLibrary(installtest::SevenZipDll()));
        installtest::WriteTree(source.path(), installtest::SampleEngineFiles());
        output = work / L"out";
        ::CreateDirectoryW(output.c_str(), nullptr);
    }
    void TearDown() override { install::UnloadArchiveLibrary(); }

    // The module lives only for this call, while the unpacked files stay in output for the test to
    // read. progress may be null.
    int Extract(const std::string& archive, RecordingProgress* progress) {
        ArchiveModule module(work, {{kArchiveId, archive}});
        return install::ExtractArchiveResource(output, module.get(), L"FILE", kArchiveId, progress);
    }

    TempFolder source, work;
    std::wstring output;
};

TEST_F(ExtractionTest, EveryFileArrivesIntactWithItsTimeAndOnlyFilesAreReported) {
    RecordingProgress progress;
    ASSERT_EQ(Extract(installtest::Make7z(source.path()), &progress), 0);
    EXPECT_EQ(progress.begins, 1);
    EXPECT_EQ(progress.ended, 1);

    std::set<std::wstring> expected;
    for (const auto& [relative, bytes] : installtest::SampleEngineFiles()) {
        expected.insert(relative);
        const std::wstring unpacked = output + L"\\" + relative;
        EXPECT_EQ(installtest::ReadFileBytes(unpacked), bytes) << relative;
        WIN32_FILE_ATTRIBUTE_DATA original = {}, copy = {};
        ::GetFileAttributesExW((source.path() + L"\\" + relative).c_str(), GetFileExInfoStandard, &original);
        ::GetFileAttributesExW(unpacked.c_str(), GetFileExInfoStandard, &copy);
        // Equal to the full 100 ns of a FILETIME, not just to the second.
        EXPECT_EQ(::CompareFileTime(&original.ftLastWriteTime, &copy.ftLastWriteTime), 0) << relative;
    }
    // Comparing whole sets catches an extra report as well as a missing one.
    EXPECT_EQ(progress.extracted, expected) << "folders are created, never reported";
}

TEST_F(ExtractionTest, AnExistingReadOnlyFileIsReplaced) {
    // The sample set has a file of this name. Windows refuses to delete or overwrite a read-only
    // file, so the extraction has to deal with the attribute before it can put the new one in
    // place.
    const std::wstring stale = output + L"\\bd\\vdbup.dll";
    installtest::WriteFileBytes(stale, "old");
    ::SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(Extract(installtest::Make7z(source.path()), nullptr), 0);
    EXPECT_EQ(installtest::ReadFileBytes(stale), "MZ not really a module");
}

TEST_F(ExtractionTest, ASkippedItemIsNeitherWrittenNorReported) {
    RecordingProgress progress;
    progress.skip = L"bd\\vdbup.dll";
    ASSERT_EQ(Extract(installtest::Make7z(source.path()), &progress), 0);
    EXPECT_FALSE(installtest::FileExists(output + L"\\bd\\vdbup.dll"));
    EXPECT_EQ(progress.extracted.count(L"bd\\vdbup.dll"), 0u);
    // One fewer than the sample set, so skipping an item does not stop the ones after it.
    EXPECT_EQ(progress.extracted.size(), installtest::SampleEngineFiles().size() - 1);
}

TEST_F(ExtractionTest, AnAbortStopsAtTheItemAskedAbout) {
    RecordingProgress progress;
    // A full run first, to learn the order in which the items are asked about. The third is chosen
    // so that the abort comes in the middle of the run and not at its start.
    ASSERT_EQ(Extract(installtest::Make7z(source.path()), &progress), 0);
    const std::wstring third = progress.asked.at(2);

    RecordingProgress cancelling;
    cancelling.abortAt = third;
    // Emptied, or the third file left by the full run would look as if the cancelled run had
    // written it.
    install::DeleteFolderTree(output, false);
    ::CreateDirectoryW(output.c_str(), nullptr);
    EXPECT_EQ(Extract(installtest::Make7z(source.path()), &cancelling), -1);
    // An aborted run still gets its closing call, with false.
    EXPECT_EQ(cancelling.ended, 0);
    EXPECT_EQ(cancelling.extracted.count(third), 0u);
    EXPECT_FALSE(installtest::FileExists(output + L"\\" + third));
}

// Every refused archive: the extraction fails and the item at fault is never reported.
TEST_F(ExtractionTest, RefusedArchives) {
    const std::string good = installtest::Make7z(source.path());
    // Level 0 stores the files uncompressed, so their text can be found in the archive's bytes.
    const std::string stored = installtest::Make7z(source.path(), L"-mx=0");

    std::string corrupted = stored;  // stored data: one flipped byte fails exactly one item's CRC
    const size_t inData = corrupted.find("MZ not really a module");
    ASSERT_NE(inData, std::string::npos);
    // Offset 3 is the n of "not", and 0x6E ^ 0x55 gives 0x3B. The length stays the same, so the
    // archive still opens and only the item's CRC is wrong.
    corrupted[inData + 3] ^= 0x55;

    TempFolder traversalSource;
    installtest::WriteTree(traversalSource.path(), {{L"aa\\evil.txt", "outside"}, {L"bd\\ok.txt", "fine"}});
    // The header is left uncompressed so that the name can be found in it. Both names are 11
    // characters long, so the replacement moves nothing else in the header.
    const std::string traversal = installtest::RenameItemInPlainHeader(
        installtest::Make7z(traversalSource.path(), L"-mhc=off"), L"aa\\evil.txt", L"..\\evil.txt");

    TempFolder absolute;
    installtest::WriteFileBytes(absolute / L"abs.txt", "absolute");
    // The -spf switch makes 7z store the full path with its drive letter instead of a relative
    // name.
    const std::string absoluteArchive =
        installtest::Make7z(absolute.path(), L"-spf", L"\"" + (absolute / L"abs.txt") + L"\"");

    // faultyItem is the path that must not be reported. Where the archive as a whole is unusable,
    // one of the sample files stands in for its contents. With plain encryption the names can
    // still be read, with encrypted headers not even those.
    const struct {
        const char* name;
        std::string archive;
        std::wstring faultyItem;
    } cases[] = {
        {"encrypted data", installtest::Make7z(source.path(), L"-pSECRET"), L"bd\\vdbup.dll"},
        {"encrypted headers", installtest::Make7z(source.path(), L"-pSECRET -mhe=on"), L"bd\\vdbup.dll"},
        {"truncated", good.substr(0, good.size() / 2), L"bd\\vdbup.dll"},
        {"not an archive", std::string(4096, 'x'), L"bd\\vdbup.dll"},
        {"damaged item", corrupted, L"bd\\vdbup.dll"},
        {"parent traversal", traversal, L"..\\evil.txt"},
        {"absolute path", absoluteArchive, absolute / L"abs.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder, so files from the case before cannot affect it.
        install::DeleteFolderTree(output, false);
        ::CreateDirectoryW(output.c_str(), nullptr);
        RecordingProgress progress;
        EXPECT_EQ(Extract(c.archive, &progress), -1);
        EXPECT_EQ(progress.extracted.count(c.faultyItem), 0u);
        // Items before the faulty one may have been reported, but then their paths have to lie
        // within the folder.
        for (const auto& item : progress.extracted) EXPECT_TRUE(install::IsContainedItemPath(item)) << item;
    }
    EXPECT_FALSE(installtest::FileExists(work / L"evil.txt")) << "nothing may be written outside the folder";
}

TEST_F(ExtractionTest, AMissingResourceOrALibraryWithoutCreateObjectFails) {
    ArchiveModule module(work, {{kArchiveId, installtest::Make7z(source.path())}});
    // The module holds only resource 511, so looking up 513 fails before an archive is opened.
    EXPECT_EQ(install::ExtractArchiveResource(output, module.get(), L"FILE", 513, nullptr), -1);

    install::UnloadArchiveLibrary();
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    // version.dll is in every Windows system folder and loads without trouble, so the failure
    // comes later, when CreateObject is looked up in it.
    ASSERT_TRUE(install::LoadArchiveLibrary(std::wstring(system) + L"\\version.dll"));
    EXPECT_EQ(install::ExtractArchiveResource(output, module.get(), L"FILE", kArchiveId, nullptr), -1);
}

// Beside the code, the caller learns what went wrong.
TEST_F(ExtractionTest, AFailureCarriesItsHresult) {
    ArchiveModule module(work, {{kArchiveId, installtest::Make7z(source.path())}});
    // Starts as an error, so the S_OK below shows that success is written too and not just left
    // alone.
    HRESULT failure = E_UNEXPECTED;
    EXPECT_EQ(install::ExtractArchiveResource(output, module.get(), L"FILE", kArchiveId, nullptr, &failure),
              0);
    EXPECT_EQ(failure, S_OK);

    EXPECT_EQ(install::ExtractArchiveResource(output, module.get(), L"FILE", 513, nullptr, &failure), -1);
    // Only the facility is compared, so whichever Win32 error the look-up gives is accepted.
    EXPECT_EQ(HRESULT_FACILITY(failure), FACILITY_WIN32)
        << "the resource look-up's error: " << std::hex << failure;

    RecordingProgress cancelling;
    cancelling.abortAt = L"bd\\vdbup.dll";
    EXPECT_EQ(
        install::ExtractArchiveResource(output, module.get(), L"FILE", kArchiveId, &cancelling, &failure),
        -1);
    // The return code is -1 for a cancelled run as for other failures, so this value is what tells
    // them apart.
    EXPECT_EQ(failure, E_ABORT);

    // An existing output file held open without delete sharing cannot be replaced.
    fw::UniqueFile held(::CreateFileW((output + L"\\bd\\vdbup.dll").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The file is still there from the first run, as the cancelled run stopped when it was asked
    // about this very item.
    ASSERT_TRUE(held);
    EXPECT_EQ(install::ExtractArchiveResource(output, module.get(), L"FILE", kArchiveId, nullptr, &failure),
              -1);
    EXPECT_EQ(failure, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)) << std::hex << failure;
    // Released first, so the error of the next run cannot come from this file.
    held.reset();

    install::UnloadArchiveLibrary();
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_TRUE(install::LoadArchiveLibrary(std::wstring(system) + L"\\version.dll"));
    EXPECT_EQ(install::ExtractArchiveResource(output, module.get(), L"FILE", kArchiveId, nullptr, &failure),
              -1);
    EXPECT_EQ(failure, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
}

// The check of /verify: every item decoded against its CRC, nothing written anywhere.
TEST_F(ExtractionTest, TheTestModeFindsEveryRefusedArchiveAndWritesNothing) {
    const std::string stored = installtest::Make7z(source.path(), L"-mx=0");
    std::string corrupted = stored;
    const size_t inData = corrupted.find("MZ not really a module");
    ASSERT_NE(inData, std::string::npos);
    corrupted[inData + 3] ^= 0x55;
    TempFolder traversalSource;
    installtest::WriteTree(traversalSource.path(), {{L"aa\\evil.txt", "outside"}});
    const std::string traversal = installtest::RenameItemInPlainHeader(
        installtest::Make7z(traversalSource.path(), L"-mhc=off"), L"aa\\evil.txt", L"..\\evil.txt");

    // A 7z archive keeps its list of items at the end, so cutting off the last quarter takes that
    // list away.
    const struct {
        const char* name;
        std::string archive;
        int expected;
    } cases[] = {
        {"intact", installtest::Make7z(source.path()), 0},
        {"intact, stored", stored, 0},
        {"damaged item", corrupted, -1},
        {"truncated", stored.substr(0, stored.size() * 3 / 4), -1},
        {"encrypted", installtest::Make7z(source.path(), L"-pSECRET"), -1},
        {"parent traversal", traversal, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ArchiveModule module(folder, {{kArchiveId, c.archive}});
        // The current folder belongs to the whole process. It is put back after the run, also
        // because Windows will not delete a folder that is someone's current one.
        wchar_t current[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, current);
        ::SetCurrentDirectoryW(output.c_str());  // where relative item paths would land
        EXPECT_EQ(install::TestArchiveResource(module.get(), L"FILE", kArchiveId), c.expected);
        // A path with a leading backslash starts at the root of the current drive, where an item
        // joined to an empty folder name would go.
        EXPECT_FALSE(installtest::FileExists(L"\\bd")) << "nothing at the drive's root";
        EXPECT_FALSE(installtest::FileExists(L"bd")) << "nothing in the current folder";
        ::SetCurrentDirectoryW(current);
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileW((output + L"\\*").c_str(), &found);
        size_t entries = 0;
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // Every folder lists these two entries, so they are not counted. output was
                // created empty and no case unpacks into it, so the rest must come to 0.
                if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
                    ++entries;
            } while (::FindNextFileW(find, &found));
            ::FindClose(find);
        }
        EXPECT_EQ(entries, 0u) << "a test run writes nothing";
        EXPECT_FALSE(installtest::FileExists(folder / L"evil.txt"));
        EXPECT_FALSE(installtest::FileExists(work / L"evil.txt"));
    }
}

}  // namespace
