#pragma once
// One switch of the engine set, the same for an installation, a rollback and any other way of
// staging a set: the "SetupKilled" marker, the journal, the renames, then commit (the old set
// kept as the previous one) or rollback.
//
// What the caller has done before RunSetSwitch:
//   - the start's recovery has run (install/switch/switch_recovery.h) and the caller holds the
//     staging area's lock (HoldRunLock(area.Lock()));
//   - every incoming file lies in area.Folder(journal.incomingFolder) ("new" for a new set)
//     under its item path, complete, with the size and CRC-32 its entry gives: the recovery
//     trusts these to tell a whole staged file from a torn one;
//   - every incoming file's data is on the disk: flushed (FlushFileToDisk, or a
//     CStagedFileFlusher whose Finish returned true) by whoever wrote it. The journal that
//     names the files is flushed and renamed into place here, after that.
// Where the files came from (an archive, a copy, a rebuilt file) does not matter here. The
// journal of a new set is {incomingFolder "new", one JournalEntry per file: item path below
// the engine root, size, CRC-32}; PlanInstallSwitch (switch_plans.h) makes it from unpacked
// items, a caller that knows its files' sizes and CRCs may fill it itself.
#include <cstdint>
#include <functional>

#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"

namespace install {

enum class SwitchRunResult {
    kSwitched,          // the new set is in place (some files perhaps at the next restart)
    kRolledBack,        // a step failed; the engine folder holds the old set again
    kLeftForNextStart,  // a step failed and not every old file could be put back yet: they
                        // stay in the staging folder with the journal and the marker, and
                        // the next start puts them back; or an unsettled switch was found
};

// markerFlags is what the "SetupKilled" marker records; onEntry(i, n) after each entry. The
// targets that wait for the restart are in PendingEngineReplacements (restart_pending.h).
SwitchRunResult RunSetSwitch(const StagingArea& area, const SwapJournal& journal, uint32_t markerFlags,
                             const std::function<void(size_t, size_t)>& onEntry);

}  // namespace install
