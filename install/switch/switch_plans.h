#pragma once
// The journals of the two kinds of switch: an installation's (the staged set in "new") and a
// rollback's (the previous set kept by the last switch).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/result_codes.h"
#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"

namespace install {

// Size and CRC-32 of an unpacked item as its archive recorded them.
struct ItemChecksum {
    uint64_t size = 0;
    uint32_t crc = 0;
    bool crcDefined = false;
};

// Copies the unpacked items from folder into the staging area's "new" folder (the run that
// could not unpack there), each flushed to the disk; false when one cannot be copied (the volume filled, for
// example).
bool CopyIntoStaging(const std::wstring& folder, const std::vector<std::wstring>& items,
                     const StagingArea& area);

// One entry per item, staged in the area's "new" folder, with the archive's size and CRC (read
// from the staged file when the archive kept none); install/switch/switch_run.h runs it.
// kResultOk, or the worker code that stops the switch: kResultFileMissing when an item is not
// staged, kResultNotPlaced when a staged file cannot be read.
config::ResultCode PlanInstallSwitch(const StagingArea& area, const std::vector<std::wstring>& items,
                                     const std::map<std::wstring, ItemChecksum>& checksums,
                                     SwapJournal& journal);

// The way back to the previous set: its files in, the files the last switch added out.
// kResultOk, or kResultNoPreviousSet when there is no previous set or it lacks one of its
// files; a record of it that cannot be read is set aside. A file of it that is there but cannot
// be read now (held) becomes an entry given to the restart (JournalEntry::atRestart), last;
// kResultNotPlaced when one cannot be read for another reason.
config::ResultCode PlanRollbackSwitch(const StagingArea& area, SwapJournal& journal);

}  // namespace install
