#include "install/switch/switch_run.h"

#include <windows.h>
#include <shlwapi.h>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/fault_points.h"
#include "install/suite_control/setup_marker.h"
#include "install/switch/folder_tree.h"
#include "install/switch/kept_set.h"
#include "install/switch/set_switch.h"

namespace install {

SwitchRunResult RunSetSwitch(const StagingArea& area, const SwapJournal& journal, uint32_t markerFlags,
                             const std::function<void(size_t, size_t)>& onEntry) {
    if (::PathFileExistsW(area.Journal().c_str())) {
        // Left by a run whose switch the start could not settle: never overwritten.
        fw::LogStep(L"an unsettled switch is recorded in %ls: nothing placed", area.Journal().c_str());
        return SwitchRunResult::kLeftForNextStart;
    }
    if (PreviousSetWaitsForRestart(area)) {
        // A rollback handed a file to the restart: a switch now would be overwritten by it.
        fw::LogStep(L"a file of the last rollback waits for the restart: nothing placed");
        return SwitchRunResult::kLeftForNextStart;
    }
    if (journal.entries.empty()) {
        fw::LogStep(L"nothing to switch");
        return SwitchRunResult::kSwitched;
    }
    // A journal the recovery would refuse must not be written: it could not be settled.
    FW_RETURN_IF(
        !IsWellFormed(journal), SwitchRunResult::kRolledBack,
        L"nothing placed: the set names a path twice or one that is no item path below the engine root");
    DeleteFolderTree(area.Outgoing(), true);
    ::DeleteFileW(area.SwapRecords().c_str());
    SetSetupMarker(markerFlags);
    FaultAt(L"marker-set");
    if (!WriteJournal(area.Journal(), journal)) {
        fw::LogStep(L"journal %ls cannot be written (error %lu)", area.Journal().c_str(), ::GetLastError());
        RemoveSetupMarker();
        return SwitchRunResult::kRolledBack;
    }
    fw::LogStep(L"journal written: %u files to switch", static_cast<unsigned>(journal.entries.size()));
    FaultAt(L"journal-written");
    CSetSwitch change(area, journal);
    if (!change.SwitchIn(onEntry)) {
        if (!change.RollBack()) return SwitchRunResult::kLeftForNextStart;
        RemoveSetupMarker();
        return SwitchRunResult::kRolledBack;
    }
    RemoveSetupMarker();
    change.Commit();
    fw::LogStep(L"placed %u files below %ls", static_cast<unsigned>(journal.entries.size()),
                area.engineRoot.c_str());
    return SwitchRunResult::kSwitched;
}

}  // namespace install
