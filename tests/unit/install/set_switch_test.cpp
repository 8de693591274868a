// The switch of an engine set inside one process: the journal's form, a switch that fails in
// the middle and puts everything back, and the decision a start makes after a crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "install/archive/crc32.h"
#include "install/fault_points.h"
#include "install/switch/set_switch.h"
#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"
#include "install_test_support.h"

namespace {

using installtest::FileExists;
using installtest::ReadFileBytes;
using installtest::TempFolder;
using installtest::WriteFileBytes;

// Each test gets its own temporary suite folder with the engine folder below it. Stage lays out
// the state just before a switch, and the tests then drive CSetSwitch over it.
class SetSwitchTest : public ::testing::Test {
protected:
    SetSwitchTest() : area(install::StagingAreaFor(suite / L"deepscan\\SDEng")) {}

    // One incoming file per item (content "new <item>"); the old set holds "old <item>" for
    // the items in old.
    install::SwapJournal Stage(const std::vector<std::wstring>& items, const std::vector<std::wstring>& old) {
        install::SwapJournal journal;
        journal.incomingFolder = L"new";
        for (const auto& item : items) {
            // Every wide character is cut to one byte, which suits the plain ASCII item names used
            // here. The item name in the content lets a test tell whose file it is reading, and
            // whether it is the old or the new one.
            const std::string bytes = "new " + std::string(item.begin(), item.end());
            WriteFileBytes(area.Incoming() + L"\\" + item, bytes);
            install::JournalEntry entry;
            entry.item = item;
            entry.size = bytes.size();
            // Size and checksum come from the same bytes that were written, so a staged file is
            // whole until a test damages it.
            entry.crc = install::Crc32Update(0, bytes.data(), bytes.size());
            journal.entries.push_back(entry);
        }
        for (const auto& item : old) WriteFileBytes(Target(item), "old " + std::string(item.begin(), item.end()));
        EXPECT_TRUE(install::WriteJournal(area.Journal(), journal));
        return journal;
    }
    std::wstring Target(const std::wstring& item) const { return area.engineRoot + L"\\" + item; }

    // Must stay declared before area: members are initialised in declaration order, and area is
    // computed from this folder's path.
    TempFolder suite;
    install::StagingArea area;
};

TEST_F(SetSwitchTest, TheJournalReadsBackAndRefusesPathsThatLeaveTheEngineFolder) {
    install::SwapJournal journal;
    journal.incomingFolder = L"previous";
    // The size does not fit in 32 bits and the checksum has its top bit set, so a truncated or
    // sign-extended number would be noticed.
    journal.entries.push_back({L"bd\\Plugins\\emalware.000", true, 1234567890123ull, 0xDEADBEEF});
    // An item that only leaves: nothing comes in for it, so size and checksum are zero.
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

    for (const wchar_t* escaping : {L"..\\..\\Windows\\x.dll", L"C:\\x.dll", L"\\\\server\\x"}) {
        journal.entries = {{escaping, true, 1, 1}};
        // Writing such a path succeeds; the refusal is the reader's job, since the journal on disk
        // may not be what was written.
        ASSERT_TRUE(install::WriteJournal(suite / L"journal.txt", journal));
        EXPECT_FALSE(install::ReadJournal(suite / L"journal.txt", read)) << escaping;
    }
}

TEST_F(SetSwitchTest, AFailureInTheMiddlePutsEveryOldFileBack) {
    // The order matters, because the fault point counts entries from 1: a.dat, added.dat and b.dat
    // come before the failing c.dat. added.dat is missing from the old set below.
    const std::vector<std::wstring> items = {L"bd\\a.dat", L"bd\\added.dat", L"bd\\b.dat", L"bd\\c.dat"};
    const auto journal = Stage(items, {L"bd\\a.dat", L"bd\\b.dat", L"bd\\c.dat"});
    // c.dat (entry 4) refuses its rename, and its restart registration is refused too.
    install::SetFaultHook([](const wchar_t* point) {
        // Both points have to fail. With the rename alone refused, the target could still be
        // registered for the next restart.
        return std::wstring(point) == L"rename:4" || std::wstring(point) == L"deferral";
    });
    install::CSetSwitch change(area, journal);
    EXPECT_FALSE(change.SwitchIn(nullptr));
    // The hook is cleared before the rollback, so that putting the files back is not made to fail
    // as well.
    install::SetFaultHook(nullptr);
    EXPECT_TRUE(change.RollBack());
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\a.dat")), "old bd\\a.dat");
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\b.dat")), "old bd\\b.dat");
    EXPECT_EQ(ReadFileBytes(Target(L"bd\\c.dat")), "old bd\\c.dat");
    EXPECT_FALSE(FileExists(Target(L"bd\\added.dat"))) << "a file the old set did not have goes again";
    EXPECT_FALSE(FileExists(area.Journal()));
    EXPECT_FALSE(FileExists(area.Outgoing()));
    // After a full rollback no target may be left waiting for a restart.
    EXPECT_TRUE(change.RestartTargets().empty());
}

TEST_F(SetSwitchTest, AfterACrashTheSwitchIsCompletedOnlyWhenEveryIncomingFileIsWhole) {
    const std::vector<std::wstring> items = {L"bd\\a.dat", L"bd\\b.dat"};
    // Both rounds use the same folders, so Stage writes the old and new files and the journal
    // afresh each time.
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        const auto journal = Stage(items, items);
        // The crash came after the first target: its old file is out, the new one in place.
        WriteFileBytes(area.Outgoing() + L"\\bd\\a.dat", "old bd\\a.dat");
        ASSERT_TRUE(::MoveFileExW((area.Incoming() + L"\\bd\\a.dat").c_str(), Target(L"bd\\a.dat").c_str(),
                                  MOVEFILE_REPLACE_EXISTING));
        // One byte is missing: the journal records 12 bytes for "new bd\b.dat", and this text has
        // 11.
        if (damaged) WriteFileBytes(area.Incoming() + L"\\bd\\b.dat", "new bd\\b.da");

        install::CSetSwitch resumed(area, journal);
        // A fresh object stands for the restarted program and knows only the folders and the
        // journal. It must count a.dat as whole although that file has already moved from the
        // incoming folder to its target.
        EXPECT_EQ(resumed.IncomingWhole(), !damaged);
        if (!damaged) {
            ASSERT_TRUE(resumed.Complete());
            // Commit comes after Complete has succeeded; the checks below then expect the journal
            // and the incoming folder to be gone.
            resumed.Commit();
        } else {
            EXPECT_TRUE(resumed.RollBack());
        }
        const char* expected = damaged ? "old " : "new ";
        // Either way the two files must belong to the same set. In the damaged round a.dat,
        // already replaced, has to come back from the outgoing folder.
        EXPECT_EQ(ReadFileBytes(Target(L"bd\\a.dat")), std::string(expected) + "bd\\a.dat");
        EXPECT_EQ(ReadFileBytes(Target(L"bd\\b.dat")), std::string(expected) + "bd\\b.dat");
        EXPECT_FALSE(FileExists(area.Journal()));
        EXPECT_FALSE(FileExists(area.Incoming()));
        EXPECT_EQ(FileExists(area.PreviousManifest()), !damaged) << "a completed switch keeps the old set";
    }
}

}  // namespace
