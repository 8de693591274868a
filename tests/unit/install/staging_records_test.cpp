// The staging folder's records read back as outside input: what this program writes reads
// back, and anything planted, torn or damaged is refused as a whole.
#include <gtest/gtest.h>

#include <string>

#include "install/switch/set_manifest.h"
#include "install/switch/swap_journal.h"
#include "install_test_support.h"

namespace {

using installtest::TempFolder;
using installtest::WriteFileBytes;

// The file as UTF-16 with its byte-order mark; oddByte appends half a character.
void WriteRecord(const std::wstring& path, const std::wstring& text, bool oddByte = false) {
    // On Windows wchar_t is two bytes, so the raw memory of this string already is UTF-16 in
    // little-endian order.
    const std::wstring content = L"\xFEFF" + text;
    std::string bytes(reinterpret_cast<const char*>(content.data()), content.size() * sizeof(wchar_t));
    if (oddByte) bytes += 'x';
    WriteFileBytes(path, bytes);
}

// The smallest valid beginning of a journal: format name with version, then the incoming folder.
// The cases append their entries to it.
const std::wstring kHeader = L"TarvoInstallJournal 1\r\nincoming new\r\n";

TEST(StagingRecords, AJournalWithAnythingOffIsRefusedAsAWhole) {
    TempFolder folder;
    const std::wstring path = folder / L"journal.txt";
    const std::wstring good = L"put 12 DEADBEEF bd\\a.dat\r\n";
    WriteRecord(path, kHeader + good + L"remove bd\\b.dat\r\n");
    install::SwapJournal journal;
    // This journal must be accepted first; otherwise the refusals below could stem from the header
    // or the put line they share with it.
    ASSERT_TRUE(install::ReadJournal(path, journal));
    ASSERT_EQ(journal.entries.size(), 2u);
    EXPECT_EQ(journal.entries[0].crc, 0xDEADBEEFu);

    // Most texts keep a valid header and go wrong in one place. "DEADBEE" has seven digits instead
    // of eight, the truncated line lacks its line end, and "BD\A.dat" is the same item as
    // "bd\a.dat" because names compare without case. A journal with no entries is refused too.
    const struct {
        const char* name;
        std::wstring text;
        bool oddByte;
    } cases[] = {
        {"slash path", kHeader + good + L"put 1 00000001 ../../../victim.txt\r\n", false},
        {"slash in the middle", kHeader + L"put 1 00000001 bd/../../x.dat\r\n", false},
        {"dot-dot", kHeader + L"remove bd\\..\\..\\victim.txt\r\n", false},
        {"absolute", kHeader + L"remove C:\\victim\\victim.txt\r\n", false},
        {"rooted", kHeader + L"remove \\victim.txt\r\n", false},
        {"empty component", kHeader + L"remove bd\\\\x.dat\r\n", false},
        {"incoming outside", L"TarvoInstallJournal 1\r\nincoming ..\\..\\..\\..\\victim\r\n" + good, false},
        {"incoming unknown", L"TarvoInstallJournal 1\r\nincoming outgoing\r\n" + good, false},
        {"odd length", kHeader + good, true},
        {"truncated line", kHeader + L"put 12 DEADBEEF bd\\a.d", false},
        {"short CRC token", kHeader + L"put 12 DEADBEE bd\\a.dat\r\n", false},
        {"CRC token not hexadecimal", kHeader + L"put 12 DEADBEEG bd\\a.dat\r\n", false},
        {"size not a number", kHeader + L"put 1x2 DEADBEEF bd\\a.dat\r\n", false},
        {"huge line", kHeader + L"put 1 00000001 bd\\" + std::wstring(5000, L'a') + L"\r\n", false},
        {"header only", kHeader, false},
        {"the same item twice", kHeader + good + L"remove BD\\A.dat\r\n", false},
        {"unknown record", kHeader + good + L"move bd\\a.dat\r\n", false},
        {"bare line feeds", L"TarvoInstallJournal 1\nincoming new\nput 12 DEADBEEF bd\\a.dat\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecord(path, c.text, c.oddByte);
        // One bad line refuses the journal even when a valid put line stands before it, as in the
        // first case.
        EXPECT_FALSE(install::ReadJournal(path, journal));
    }
}

TEST(StagingRecords, AProgressRecordMayNameOnlyAFileBesideItsTarget) {
    TempFolder folder;
    const std::wstring root = L"C:\\suite\\deepscan\\SDEng";
    install::SwapJournal journal;
    journal.incomingFolder = L"new";
    // Entry 0 brings a file in, entry 1 only removes one. Records refer to entries by these
    // numbers, counted from 0.
    journal.entries = {{L"bd\\a.dat", true, 1, 1}, {L"bd\\gone.dat", false, 0, 0}};
    const std::wstring path = folder / L"journal.progress";
    install::SwapProgress progress;
    // A missing file is a success, since a switch that has not begun has nothing recorded.
    EXPECT_TRUE(install::ReadProgress(path, journal, root, progress)) << "no progress yet";

    // An older run's records, a deferral, and a record cut short by a power cut.
    WriteRecord(path, L"swapped 1\r\ndeferred 0 " + root + L"\\bd\\TarA1B2.tmp\r\nrollback\r\ndeferred 0 C:");
    ASSERT_TRUE(install::ReadProgress(path, journal, root, progress));
    EXPECT_EQ(progress.deferred.at(0), root + L"\\bd\\TarA1B2.tmp");
    // A single rollback line is enough to tell the next start in which direction to go on.
    EXPECT_TRUE(progress.rollingBack);

    // A deferral must name an existing entry that brings a file in, and a staged file in the very
    // folder of its target. For entry 0 that folder is root\bd, so "TarA1B2.tmp" directly under
    // root is refused although its name has the right form.
    const struct {
        const char* name;
        std::wstring line;
    } cases[] = {
        {"outside the engine root", L"deferred 0 C:\\victim\\victim.txt"},
        {"another folder", L"deferred 0 " + root + L"\\TarA1B2.tmp"},
        {"not a staged name", L"deferred 0 " + root + L"\\bd\\a.dat"},
        {"dot-dot", L"deferred 0 " + root + L"\\bd\\..\\..\\Tar1.tmp"},
        {"an entry that only leaves", L"deferred 1 " + root + L"\\bd\\TarA1B2.tmp"},
        {"no such entry", L"deferred 7 " + root + L"\\bd\\TarA1B2.tmp"},
        {"no path", L"deferred 0"},
        {"garbage", L"swapped one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The line end makes each record complete, so it cannot be passed over as a torn last
        // line.
        WriteRecord(path, c.line + L"\r\n");
        EXPECT_FALSE(install::ReadProgress(path, journal, root, progress));
    }
}

TEST(StagingRecords, ASetManifestWithAnythingOffIsRefused) {
    TempFolder folder;
    const std::wstring path = folder / L"previous.txt";
    install::SetManifest manifest;
    // The first list names items the old set had, the second those that were added by the switch.
    ASSERT_TRUE(install::WriteManifest(path, {{L"bd\\a.dat"}, {L"bd\\added.dat"}}));
    ASSERT_TRUE(install::ReadManifest(path, manifest));
    EXPECT_EQ(manifest.added.at(0), L"bd\\added.dat");
    // In turn: a path with slashes that climbs out, a header with no items, an absolute path, and
    // a wrong header.
    for (const std::wstring& text :
         {std::wstring(L"TarvoInstallSet 1\r\nhad ../../../victim.txt\r\n"), std::wstring(L"TarvoInstallSet 1\r\n"),
          std::wstring(L"TarvoInstallSet 1\r\nhad C:\\victim.txt\r\n"), std::wstring(L"garbage\r\n")}) {
        WriteRecord(path, text);
        // The text is narrowed only for the failure message; it is plain ASCII.
        EXPECT_FALSE(install::ReadManifest(path, manifest)) << std::string(text.begin(), text.end());
    }
}

}  // namespace
