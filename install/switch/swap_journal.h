#pragma once
// The journal of one switch of the engine set: written whole (under a temporary name, flushed,
// then renamed) before the engine folder changes, so a crashed run leaves either no journal
// or a complete one. Swap records go to a second file, appended as the switch goes; recovery
// reads from it only what the files cannot tell: which entries were handed to the restart
// (with the file staged beside the target) and whether the run had decided to roll back.
// Each such record is flushed before the step it describes. Both files are read strictly:
// anything off refuses the whole file.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/unique_handle.h"

namespace install {

struct JournalEntry {
    std::wstring item;     // relative to the engine root, for example bd\Plugins\emalware.000
    bool incoming = true;  // false: the target only leaves (a rollback to a set without it)
    uint64_t size = 0;     // of the incoming file
    uint32_t crc = 0;
    // A kept file another program holds: it cannot be read or moved now, so the restart renames
    // it into place from where it lies, and no size or CRC is known (the recovery does not check it).
    bool atRestart = false;
};

struct SwapJournal {
    std::wstring incomingFolder;  // the staging subfolder that holds the incoming files: "new" or "previous"
    std::vector<JournalEntry> entries;
};

// Whether ReadJournal would accept the journal: a known incoming folder, at least one entry,
// each item a stored item path (install/switch/staging_text.h), none twice (in any case).
bool IsWellFormed(const SwapJournal& journal);

bool WriteJournal(const std::wstring& path, const SwapJournal& journal);
// False when the file is missing, unreadable, not well formed, or a size or CRC token is not
// exactly that or a line is cut short.
bool ReadJournal(const std::wstring& path, SwapJournal& journal);

// What the swap records (the file journal.progress) say.
struct SwapRecords {
    std::map<size_t, std::wstring> deferred;  // entry -> its file staged beside the target
    bool rollingBack = false;                 // the run decided to put the old set back
};

// An absent file holds no records (true). False when a record is off, including a deferred file
// that is not a "Tar*.tmp" name in its target's own folder below engineRoot. Records of older
// runs ("swapped N") are accepted; a last line cut short is dropped (its step was not taken).
bool ReadSwapRecords(const std::wstring& path, const SwapJournal& journal, const std::wstring& engineRoot,
                     SwapRecords& records);

// Appends swap records (to what an earlier, crashed run wrote); each is flushed before
// the call returns, so the step it announces may follow.
class CSwapRecordWriter {
public:
    bool Open(const std::wstring& path);
    bool Deferred(size_t index, const std::wstring& stagedBeside);
    bool RollingBack();
    void Close() { file_.reset(); }
    bool IsOpen() const { return static_cast<bool>(file_); }

private:
    bool Append(const std::wstring& line);
    fw::UniqueFile file_;
};

}  // namespace install
