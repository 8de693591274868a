#pragma once
// The journal of one switch of the engine set: written whole (under a temporary name, then
// renamed) before the engine folder changes, so a crashed run leaves either no journal or a
// complete one. Progress goes to a second file, appended as the switch goes; it is needed only
// to know which entries were handed to the restart and which new targets had no old file.
// Both are UTF-16 text, one record a line.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/unique_handle.h"

namespace install {

struct JournalEntry {
    std::wstring item;     // relative to the engine root, for example bd\Plugins\emalware.000
    bool incoming = true;  // false: the target only leaves (a rollback to a set without it)
    uint64_t size = 0;     // of the incoming file, from the archive
    uint32_t crc = 0;
};

struct SwapJournal {
    std::wstring incomingFolder;  // the staging subfolder that holds the incoming files ("new", "previous")
    std::vector<JournalEntry> entries;
};

bool WriteJournal(const std::wstring& path, const SwapJournal& journal);
bool ReadJournal(const std::wstring& path, SwapJournal& journal);

// What the progress file says: entries swapped, and entries deferred with the file staged
// beside their target for the restart.
struct SwapProgress {
    std::vector<bool> swapped;
    std::map<size_t, std::wstring> deferred;
};
SwapProgress ReadProgress(const std::wstring& path, size_t entryCount);

// Appends progress records (to what an earlier, crashed run wrote). Records reach the system's cache at once
// (a killed process loses none) and the disk when the switch ends; a deferral, rare and not undone by
// renames, is flushed at once.
class CProgressWriter {
public:
    bool Open(const std::wstring& path);
    void Swapped(size_t index);
    void Deferred(size_t index, const std::wstring& stagedBeside);
    // Flushes the records to the disk and closes the file.
    void Close();
    ~CProgressWriter() { Close(); }

private:
    void Append(const std::wstring& line, bool flush);
    fw::UniqueFile file_;
};

// The manifest of a kept set: for each item whether the set had it (its file is in the set's
// folder) or the switch added it (a rollback removes it).
struct SetManifest {
    std::vector<std::wstring> had;
    std::vector<std::wstring> added;
};
bool WriteManifest(const std::wstring& path, const SetManifest& manifest);
bool ReadManifest(const std::wstring& path, SetManifest& manifest);

// Writes text (UTF-16 with a byte-order mark) under path + ".tmp", flushes it and renames it
// over path.
bool WriteTextWhole(const std::wstring& path, const std::wstring& text);
bool ReadText(const std::wstring& path, std::wstring& text);

}  // namespace install
