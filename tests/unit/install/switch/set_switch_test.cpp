// The switch of an engine set inside one process: the journal's form, a switch that fails in
// the middle and puts everything back, and the decision a start makes after a crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "install/archive/crc32.h"
#include "install/fault_points.h"
#include "install/switch/folder_tree.h"
#include "install/switch/kept_set.h"
#include "install/switch/restart_pending.h"
#include "install/switch/set_manifest.h"
#include "install/switch/set_switch.h"
#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"
#include "install/switch/switch_plans.h"
#include "install/switch/switch_run.h"
#include "install_test_support.h"

namespace {

using installtest::FileExists;
using installtest::ReadFileBytes;
using installtest::TempFolder;
using installtest::WriteFileBytes;

// Builds on disk what a switch works from: incoming files in the staging area, old files at their
// targets, and a journal describing the incoming ones. A test can then change those files to
// imitate a crash, a lock or damage before it creates a CSetSwitch.
class SetSwitchTest : public ::testing::Test {
protected:
    SetSwitchTest() : area(install::StagingAreaFor(suite / L"deepscan\\SDEng")) {}

    // One incoming file per item (content "new <item>"); the old set holds "old <item>" for
    // the items in old.
    install::SwapJournal Stage(const std::vector<std::wstring>& items, const std::vector<std::wstring>& old) {
        install::SwapJournal journal;
        // Names the staging subfolder the incoming files come from. A rollback to the kept set
        // uses "previous" here instead.
        journal.incomingFolder = L"new";
        for (const auto& item : items) {
            // Narrowing character by character loses nothing as long as the item names stay plain
            // ASCII.
            const std::string bytes = "new " + std::string(item.begin(), item.end());
            WriteFileBytes(area.Incoming() + L"\\" + item, bytes);
            install::JournalEntry entry;
            entry.item = item;
            // Size and checksum come from the very bytes just written, so a staged file counts as
            // whole until a test changes it.
            entry.size = bytes.size();
            entry.crc = install::Crc32Update(0, bytes.data(), bytes.size());
            journal.entries.push_back(entry);
        }
        // An item that is in items but not in old has no file at its target, which makes it an
        // added file that a rollback has to delete.
        for (const auto& item : old)
            WriteFileBytes(Target(item), "old " + std::string(item.begin(), item.end()));
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(install::WriteJournal(area.Journal(), journal));
        return journal;
    }
    std::wstring Target(const std::wstring& item) const { return area.engineRoot + L"\\" + item; }
    // Reads the swap records back from disk, as the next start would, for the CSetSwitch
    // constructor that takes up an interrupted run.
    install::SwapRecords Records(const install::SwapJournal& journal) const {
        install::SwapRecords records;
        EXPECT_TRUE(install::ReadSwapRecords(area.SwapRecords(), journal, area.engineRoot, records));
        return records;
    }

    // Must stay declared before area: members are initialised in declaration order, and area is
    // computed from suite's path.
    TempFolder suite;
    install::StagingArea area;
};

TEST_F(SetSwitchTest, TheJournalReadsBackAndRefusesPathsThatLeaveTheEngineFolder) {
    install::SwapJournal journal;
    journal.incomingFolder = L"previous";
    // The size does not fit in 32 bits and the checksum has its top bit set, so a narrower or
    // signed field in the journal's text form would show up here.
    journal.entries.push_back({L"bd\\Plugins\\emalware.000", true, 1234567890123ull, 0xDEADBEEF});
    // An entry with no incoming file: the item is only taken out, so its size and checksum are
    // zero.
    journal.entries.push_back({L"bd\\gone.dat", false, 0, 0});
    ASSERT_TRUE(install::WriteJournal(suite / L"journal.txt", journal));
    install::SwapJournal read;
    ASSERT_TRUE(install::ReadJournal(suite / L"journal.txt", read));
    EXPECT_EQ(read.incomingFolder, L"previous");
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].item, L"bd\\Plugins\\emalware.000");
    EXPECT_EQ(read.entries[0].size, 1234567890123ull);
    EXPECT_EQ(read.entries[0].crc, 0xDEADBEEFu);
    EXPECT_FALSE(read.entries[1].incoming);

    // Three ways out of the engine folder: parent steps, a drive path and a network path. Writing
    // accepts them all, so the refusal has to come from ReadJournal.
    for (const wchar_t* escaping : {L"..\\..\\Windows\\x.dll", L"C:\\x.dll", L"\\\\server\\x"}) {
        journal.entries = {{escaping, true, 1, 1}};
        ASSERT_TRUE(install::WriteJournal(suite / L"journal.txt", journal));
        EXPECT_FALSE(install::ReadJournal(suite / L"journal.txt", read)) << escaping;
    }
}

TEST_F(SetSwitchTest, AFailureInTheMiddlePutsEveryOldFileBack) {
    // When c.dat fails, a.dat and b.dat are already replaced and added.dat is placed, so the
    // rollback has two files to restore and one to remove.
    const std::vector<std::wstring> items = {L"bd\\a.dat", L"bd\\added.dat", L"bd\\b.dat", L"bd\\c.dat"};
    const auto journal = Stage(items, {L"bd\\a.dat", L"bd\\b.dat", L"bd\\c.dat"});
    // c.dat (entry 4) refuses its rename, and its restart registration is refused too.
    install::SetFaultHook([](const wchar_t* point) {
        // Refusing the rename alone would not fail the switch, because a file that cannot be
        // renamed is handed to the restart instead. Both points have to fail.
        return std::wstring(point) == L"rename:4" || std::wstring(point) == L"deferral";
    });
    install::CSetSwitch change(area, journal);
    EXPECT_FALSE(change.SwitchIn(nullptr));
    // Cleared before the rollback, so that the hook cannot refuse any step of the rollback itself.
    install::SetFaultHook(nullptr);
    EXPECT_TRUE(change.RollBack());
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\a.dat")), "old bd\\a.dat");
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\b.dat")), "old bd\\b.dat");
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\c.dat")), "old bd\\c.dat");
    EXPECT_FALSE(FileExists(Target(L"bd\\added.dat"))) << "a file the old set did not have goes again";
    // With the journal gone, the next start finds no switch to take up.
    EXPECT_FALSE(FileExists(area.Journal()));
    EXPECT_FALSE(FileExists(area.Outgoing()));
    EXPECT_TRUE(change.RestartTargets().empty());
}

TEST_F(SetSwitchTest, AfterACrashTheSwitchIsCompletedOnlyWhenEveryIncomingFileIsWhole) {
    const std::vector<std::wstring> items = {L"bd\\a.dat", L"bd\\b.dat"};
    // The damaged round has to come first. Both rounds share one staging area, and the whole round
    // commits and leaves a previous manifest, which the damaged round expects to be absent.
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        const auto journal = Stage(items, items);
        // The crash came after the first target: its old file is out, the new one in place.
        WriteFileBytes(area.Outgoing() + L"\\bd\\a.dat", "old bd\\a.dat");
        // Moving rather than copying leaves nothing for a.dat in the incoming folder, exactly as
        // after a real placement.
        ASSERT_TRUE(::MoveFileExW((area.Incoming() + L"\\bd\\a.dat").c_str(), Target(L"bd\\a.dat").c_str(),
                                  MOVEFILE_REPLACE_EXISTING));
        // Cuts the last byte: the journal records 12 bytes for b.dat and the file now has 11.
        if (damaged) WriteFileBytes(area.Incoming() + L"\\bd\\b.dat", "new bd\\b.da");

        install::CSetSwitch resumed(area, journal);
        // In the whole round a.dat is missing from the incoming folder but already sits at its
        // target, and this still has to count as whole.
        EXPECT_EQ(resumed.IncomingWhole(), !damaged);
        if (!damaged) {
            ASSERT_TRUE(resumed.Complete());
            resumed.Commit();
        } else {
            // b.dat was never switched, so its old file is still at the target, and only a.dat has
            // to come back from the outgoing folder.
            EXPECT_TRUE(resumed.RollBack());
        }
        const char* expected = damaged ? "old " : "new ";
        EXPECT_EQ(ReadFileBytes(Target(L"bd\\a.dat")), std::string(expected) + "bd\\a.dat");
        EXPECT_EQ(ReadFileBytes(Target(L"bd\\b.dat")), std::string(expected) + "bd\\b.dat");
        EXPECT_FALSE(FileExists(area.Journal()));
        EXPECT_FALSE(FileExists(area.Incoming()));
        EXPECT_EQ(FileExists(area.PreviousManifest()), !damaged) << "a completed switch keeps the old set";
    }
}

TEST_F(SetSwitchTest, ARollbackThatCannotPutAFileBackKeepsItsOldBytesForTheNextStart) {
    const std::vector<std::wstring> items = {L"bd\\a.dat", L"bd\\b.dat", L"bd\\added.dat"};
    const auto journal = Stage(items, {L"bd\\a.dat", L"bd\\b.dat"});
    {
        install::CSetSwitch change(area, journal);
        // Neither Commit nor RollBack follows, so the journal, the swap records and the outgoing
        // files stay on disk for the next object.
        ASSERT_TRUE(change.SwitchIn(nullptr));  // then the run is killed
    }
    // The placed a.dat is held without delete sharing while the next start rolls back.
    HANDLE held =
        ::CreateFileW(Target(L"bd\\a.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        install::CSetSwitch back(area, journal, Records(journal));
        // The old a.dat cannot be renamed over a target that is open without delete sharing, so
        // the rollback reports that it is not finished.
        EXPECT_FALSE(back.RollBack());
    }
    ::CloseHandle(held);
    // The journal must outlive a partial rollback, because it is what makes the next start carry
    // on.
    EXPECT_TRUE(FileExists(area.Journal()));
    EXPECT_EQ(ReadFileBytes(area.Outgoing() + L"\\bd\\a.dat"), "old bd\\a.dat") << "its only copy stays";
    // One file that cannot be put back does not stop the rollback of the others.
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\b.dat")), "old bd\\b.dat");

    // The start after that carries the rollback on, although every incoming file is whole.
    install::CSetSwitch again(area, journal, Records(journal));
    // The direction comes from the records and not from the files. Wholeness alone would speak for
    // completing the switch, which would bring back the set that was being undone.
    EXPECT_TRUE(again.WasRollingBack());
    EXPECT_TRUE(again.IncomingWhole());
    EXPECT_TRUE(again.RollBack());
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\a.dat")), "old bd\\a.dat");
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\b.dat")), "old bd\\b.dat");
    EXPECT_FALSE(FileExists(Target(L"bd\\added.dat")));
    EXPECT_FALSE(FileExists(area.Journal()));
    EXPECT_FALSE(FileExists(area.Outgoing()));
}

TEST_F(SetSwitchTest, AFileHandedToTheRestartKeepsItsOldBytesInThePreviousSet) {
    const std::vector<std::wstring> items = {L"bd\\held.dat", L"bd\\safemon.dll", L"bd\\free.dat"};
    const auto journal = Stage(items, items);
    // Held with read sharing only: it cannot be renamed, but it can be read.
    HANDLE held = ::CreateFileW(Target(L"bd\\held.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    install::CSetSwitch change(area, journal);
    // Succeeds although held.dat could not be renamed: a file registered for the restart counts as
    // dealt with.
    ASSERT_TRUE(change.SwitchIn(nullptr));
    ::CloseHandle(held);
    // safemon.dll is handed to the restart too, although nothing holds it here, while free.dat is
    // switched at once. The list follows the journal's order.
    EXPECT_EQ(change.RestartTargets(),
              (std::vector<std::wstring>{Target(L"bd\\held.dat"), Target(L"bd\\safemon.dll")}));
    // The old bytes of the two deferred files are still in use at their targets, so the previous
    // set needs copies of them, whereas free.dat's old file could simply be moved.
    change.Commit();
    install::SetManifest previous;
    ASSERT_TRUE(install::ReadManifest(area.PreviousManifest(), previous));
    // Sorted because the order inside the manifest is not what this test is about.
    std::sort(previous.had.begin(), previous.had.end());
    EXPECT_EQ(previous.had,
              (std::vector<std::wstring>{L"bd\\free.dat", L"bd\\held.dat", L"bd\\safemon.dll"}));
    for (const auto& item : items)
        EXPECT_EQ(ReadFileBytes(area.Previous() + L"\\" + item),
                  "old " + std::string(item.begin(), item.end()));
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\held.dat")), "old bd\\held.dat") << "until the restart";
}

// The last step, cut at each of its renames, or fed a damaged record: one set to return to.
TEST_F(SetSwitchTest, ThePreviousSetIsReplacedOnlyOnceItsSuccessorIsRecorded) {
    // Writes one complete set, a folder with a single file and the manifest that vouches for it.
    // The file's content tells later which set ended up where.
    auto set = [](const std::wstring& folder, const std::wstring& manifest, const char* bytes) {
        WriteFileBytes(folder + L"\\bd\\a.dat", bytes);
        ASSERT_TRUE(install::WriteManifest(manifest, {{L"bd\\a.dat"}, {}}));
    };
    // The last step makes four renames: previous folder to retired, its manifest to retired,
    // outgoing folder to previous, and its manifest to previous. The first four states are the
    // disk before each of them. In the fifth the outgoing record is unreadable, so the older set
    // has to stay.
    const struct {
        const char* state;
        const char* kept;  // what previous\ holds afterwards
    } cases[] = {
        // clang-format off
        {"before the first rename", "outgoing"},
        {"previous retired, its record not yet", "outgoing"},
        {"previous retired", "outgoing"},
        {"outgoing renamed, its record not yet", "outgoing"},
        {"garbage outgoing record", "previous"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const std::string state = c.state;
        set(area.Outgoing(), area.OutgoingManifest(), "outgoing");
        set(area.Previous(), area.PreviousManifest(), "previous");
        // The conditions build on each other: a later cut also needs the renames of the earlier
        // ones. For "outgoing renamed, its record not yet" all three blocks run.
        if (state != "before the first rename" && state != "garbage outgoing record") {
            ASSERT_TRUE(::MoveFileW(area.Previous().c_str(), area.Retired().c_str()));
        }
        if (state == "previous retired" || state == "outgoing renamed, its record not yet") {
            ASSERT_TRUE(::MoveFileW(area.PreviousManifest().c_str(), area.RetiredManifest().c_str()));
        }
        if (state == "outgoing renamed, its record not yet") {
            ASSERT_TRUE(::MoveFileW(area.Outgoing().c_str(), area.Previous().c_str()));
        }
        if (state == "garbage outgoing record") WriteFileBytes(area.OutgoingManifest(), "garbage");

        // Gets no hint of where the run was cut and has to work it out from the folders and
        // manifests it finds.
        install::KeepOutgoingAsPrevious(area);
        EXPECT_EQ(ReadFileBytes(area.Previous() + L"\\bd\\a.dat"), c.kept);
        install::SetManifest manifest;
        // The kept folder must end up with a readable manifest, since planning a rollback depends
        // on it.
        EXPECT_TRUE(install::ReadManifest(area.PreviousManifest(), manifest));
        EXPECT_FALSE(FileExists(area.Retired()));
        EXPECT_FALSE(FileExists(area.OutgoingManifest()));
        // Clears the whole staging area so that the next state does not start with leftovers.
        install::DeleteFolderTree(area.root, false);
    }
}

TEST_F(SetSwitchTest, ASetTheRecoveryCouldNotReadBackIsNeverSwitched) {
    // The first pair names one file twice, as Windows paths ignore case. In the second, the parent
    // steps and mixed separators resolve to b.dat, inside the engine folder, and the item is
    // refused all the same.
    for (const auto& items : {std::vector<std::wstring>{L"bd\\a.dat", L"BD\\A.DAT"},
                              std::vector<std::wstring>{L"bd\\a.dat", L"bd\\x/..\\..\\b.dat"}}) {
        auto journal = Stage({L"bd\\a.dat"}, {L"bd\\a.dat"});
        ::DeleteFileW(area.Journal().c_str());
        // The copied entry keeps a valid size and checksum, so the item's name is the only reason
        // left to refuse the set.
        journal.entries.push_back(journal.entries[0]);
        journal.entries[1].item = items[1];
        EXPECT_EQ(install::RunSetSwitch(area, journal, 1, nullptr), install::SwitchRunResult::kRolledBack);
        EXPECT_EQ(ReadFileBytes(Target(L"bd\\a.dat")), "old bd\\a.dat");
        // The journal from Stage was deleted above, so one found here would have been written by
        // RunSetSwitch.
        EXPECT_FALSE(FileExists(area.Journal()));
    }
}

TEST_F(SetSwitchTest, ASwitchThatOnlyAddsFilesIsKeptAsThePreviousSet) {
    // No old files at all: the outgoing set has nothing to hold, and its manifest alone carries
    // what a rollback needs.
    const auto journal = Stage({L"bd\\added.dat"}, {});
    install::CSetSwitch change(area, journal);
    ASSERT_TRUE(change.SwitchIn(nullptr));
    change.Commit();
    install::SetManifest previous;
    ASSERT_TRUE(install::ReadManifest(area.PreviousManifest(), previous));
    EXPECT_EQ(previous.added, std::vector<std::wstring>{L"bd\\added.dat"}) << "a rollback removes it again";
}

// A kept file held without sharing can be neither read nor moved: the restart renames it from
// previous\, which stays where it is until then, while every other file goes back now.
TEST_F(SetSwitchTest, ARollbackToASetWithAHeldFileHandsThatFileToTheRestart) {
    for (const wchar_t* item : {L"bd\\a.dat", L"bd\\b.dat"}) {
        // Both item names are exactly 8 characters long, which is where the end pointer comes
        // from.
        WriteFileBytes(Target(item), "new " + std::string(item, item + 8));
        WriteFileBytes(area.Previous() + L"\\" + item, "old " + std::string(item, item + 8));
    }
    ASSERT_TRUE(install::WriteManifest(area.PreviousManifest(), {{L"bd\\a.dat", L"bd\\b.dat"}, {}}));
    const std::wstring kept = area.Previous() + L"\\bd\\a.dat";
    // Share mode 0 keeps the planner from opening the file, so it cannot compute the size and
    // checksum that an ordinary entry carries.
    HANDLE held = ::CreateFileW(kept.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    install::SwapJournal journal;
    ASSERT_EQ(install::PlanRollbackSwitch(area, journal), 0);
    ASSERT_EQ(journal.entries.size(), 2u);
    // The manifest lists a.dat first, but the plan moves the held file behind b.dat.
    EXPECT_TRUE(journal.entries.back().atRestart) << "handed to the restart last";
    ASSERT_TRUE(install::WriteJournal(area.Journal(), journal));
    // The mark has to survive the journal's text form, or a start after a crash would check the
    // unreadable file like any other and find it damaged.
    install::SwapJournal read;
    ASSERT_TRUE(install::ReadJournal(area.Journal(), read));
    EXPECT_TRUE(read.entries.back().atRestart);
    read.incomingFolder = L"new";
    EXPECT_FALSE(install::IsWellFormed(read)) << "only a kept file is renamed unread";
    read.incomingFolder = L"previous";
    install::CSetSwitch rehearsal(area, read);
    EXPECT_TRUE(rehearsal.IncomingWhole()) << "a crash now is not taken for a torn file";
    // The journal was written only for the checks above. RunSetSwitch is to start from the plan,
    // with no trace of an earlier run.
    ASSERT_TRUE(::DeleteFileW(area.Journal().c_str()));

    // Reported as switched although a.dat still waits: b.dat is in place and the rest is
    // registered with Windows.
    EXPECT_EQ(install::RunSetSwitch(area, journal, 1, nullptr), install::SwitchRunResult::kSwitched);
    ::CloseHandle(held);
    const auto pending = install::ReadPendingRenames();
    const auto sources = install::PendingRenameSources(pending);
    const auto targets = install::PendingRenameTargets(pending);
    const auto at = std::find(sources.begin(), sources.end(), kept);
    ASSERT_NE(at, sources.end()) << "registered from the kept file itself";
    EXPECT_EQ(targets[at - sources.begin()], Target(L"bd\\a.dat"));
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\b.dat")), "old bd\\b.dat");
    EXPECT_EQ(ReadFileBytes(kept), "old bd\\a.dat") << "the commit leaves the restart's source";
    // The target still holds the new a.dat until the restart overwrites it, so the outgoing set
    // already needs its own copy.
    EXPECT_EQ(ReadFileBytes(area.Outgoing() + L"\\bd\\a.dat"), "new bd\\a.dat") << "kept for the way back";
    EXPECT_TRUE(install::PreviousSetWaitsForRestart(area));
    // Another switch would have to replace previous\, which still contains the file the restart is
    // going to rename.
    EXPECT_EQ(install::RunSetSwitch(area, journal, 1, nullptr), install::SwitchRunResult::kLeftForNextStart)
        << "no switch before the restart";

    // The restart, then the next start's last step of the commit.
    ASSERT_TRUE(::MoveFileExW(kept.c_str(), Target(L"bd\\a.dat").c_str(), MOVEFILE_REPLACE_EXISTING));
    HKEY session = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                              KEY_SET_VALUE, &session),
              ERROR_SUCCESS);
    ::RegDeleteValueW(session, L"PendingFileRenameOperations");
    ::RegCloseKey(session);
    install::KeepOutgoingAsPrevious(area);
    install::SetManifest previous;
    ASSERT_TRUE(install::ReadManifest(area.PreviousManifest(), previous));
    // Not sorted here: the order is that of the journal, with the deferred file last.
    EXPECT_EQ(previous.had, (std::vector<std::wstring>{L"bd\\b.dat", L"bd\\a.dat"}));
    EXPECT_EQ(ReadFileBytes(area.Previous() + L"\\bd\\a.dat"), "new bd\\a.dat");
    EXPECT_FALSE(FileExists(area.Retired()));
    EXPECT_FALSE(FileExists(area.Outgoing()));
}

TEST_F(SetSwitchTest, ARollbackWithoutAPreviousSetIsRefused) {
    install::SwapJournal journal;
    // Without a previous manifest there is nothing to plan from, and the caller gets the code 125
    // instead of 0.
    EXPECT_EQ(install::PlanRollbackSwitch(area, journal), 125);
    WriteFileBytes(area.Previous() + L"\\bd\\a.dat", "old bd\\a.dat");
    // The manifest promises two files and the folder holds one. The plan is refused as a whole,
    // since putting back a.dat alone would mix two sets.
    ASSERT_TRUE(install::WriteManifest(area.PreviousManifest(), {{L"bd\\a.dat", L"bd\\gone.dat"}, {}}));
    EXPECT_EQ(install::PlanRollbackSwitch(area, journal), 125) << "a kept file missing";
}

}  // namespace
