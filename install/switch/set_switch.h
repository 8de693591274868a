#pragma once
// Switching the engine folder from one set of files to another as one unit, by renames on one
// volume under a journal (install/switch/swap_journal.h). For each entry the old target goes
// to the staging area's outgoing folder and the incoming file takes its place; a target that
// cannot be renamed now (held without delete sharing, or a protected module) gets the incoming
// file at the next restart instead, and its old bytes stay in the outgoing set. A failure puts
// every entry back. Each step can be taken again after a crash: what is done is told from
// where the files are, and from the swap records (journal.progress) only for deferrals and a rollback begun.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"

namespace install {

class CSetSwitch {
public:
    // records: what an earlier, crashed run recorded (empty for a switch that starts now).
    CSetSwitch(const StagingArea& area, const SwapJournal& journal, const SwapRecords& records = {});

    // Every entry in journal order; onEntry(i, n) after each. False on the first failure.
    bool SwitchIn(const std::function<void(size_t, size_t)>& onEntry);

    // After a crash: whether each incoming file (staged, waiting beside its target for the
    // restart, or in place) is there with the journal's size and CRC.
    bool IncomingWhole() const;
    // After a crash: the remaining entries in order; false when one fails.
    bool Complete();
    // Whether the crashed run had begun to roll back (the next start carries on with that).
    bool WasRollingBack() const { return records_.rollingBack; }

    // Every entry back to the old set, in reverse order. True when the engine folder holds the
    // old set again and the switch's records are gone. False when a file could not be put
    // back: the journal, the records (saying a rollback is under way), the outgoing and the
    // incoming files all stay, so that the next start finishes the rollback.
    bool RollBack();

    // After the switch: the outgoing files become the previous set (install/switch/kept_set.h),
    // the journal goes, the staged leftovers go.
    void Commit();

    // Targets whose replacement waits for the restart.
    std::vector<std::wstring> RestartTargets() const;

private:
    std::wstring Target(size_t i) const;
    std::wstring Incoming(size_t i) const;
    std::wstring Outgoing(size_t i) const;
    bool Rename(const std::wstring& from, const std::wstring& to);
    bool Place(size_t i);
    bool TakeOut(size_t i);
    bool Defer(size_t i, const std::wstring& reason);
    bool HandToRestart(size_t i);
    bool StageForRestart(size_t i, const std::wstring& beside, const std::wstring& reason);
    bool ResumeDeferral(size_t i, const std::wstring& beside);
    void KeepOldBytes(size_t i);
    bool Back(size_t i);

    StagingArea area_;
    SwapJournal journal_;
    SwapRecords records_;
    CSwapRecordWriter writer_;
    bool fresh_ = false;  // the first pass: every incoming file is staged, nothing is out yet
    std::set<std::wstring> madeFolders_;
};

}  // namespace install
