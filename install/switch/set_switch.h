#pragma once
// Switching the engine folder from one set of files to another as one unit, by renames on one
// volume under a journal (install/swap_journal.h). For each entry the old target goes to the
// staging area's outgoing folder and the incoming file takes its place; a target that cannot
// be renamed now (held without delete sharing, or a protected module) gets the incoming file
// at the next restart instead. A failure puts every entry back. Each step can also be taken
// again after a crash: what is already done is recognised from where the files are.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"

namespace install {

class CSetSwitch {
public:
    // progressPath's records are read too (a switch resumed after a crash).
    CSetSwitch(const StagingArea& area, const SwapJournal& journal);

    // Every entry in journal order, then the progress is closed. On the first failure every
    // entry done so far is put back and false returned; the engine folder is then as before.
    // onEntry(i, n) after each entry.
    bool SwitchIn(const std::function<void(size_t, size_t)>& onEntry);

    // After a crash: whether each incoming file (staged, placed or waiting for the restart)
    // is there with the journal's size and CRC.
    bool IncomingWhole() const;
    // After a crash: the remaining entries in order; false when one fails (then RollBack).
    bool Complete();
    // Every entry back to the old set, in reverse order.
    void RollBack();

    // After the switch: the outgoing files become the previous set (kept when the volume has
    // room for them), the journal goes, the staged leftovers go.
    void Commit();

    // Targets whose replacement waits for the restart.
    std::vector<std::wstring> RestartTargets() const;

private:
    std::wstring Target(size_t i) const;
    std::wstring Incoming(size_t i) const;
    std::wstring Outgoing(size_t i) const;
    bool Rename(const std::wstring& from, const std::wstring& to);
    bool ForwardFresh(size_t i);
    bool Forward(size_t i);
    bool Defer(size_t i, const wchar_t* reason);
    void Back(size_t i);

    StagingArea area_;
    SwapJournal journal_;
    SwapProgress progress_;
    CProgressWriter writer_;
    std::set<std::wstring> madeFolders_;
};

// The last step of Commit, also taken by the recovery when a run died after the journal was
// removed: the outgoing folder becomes the previous set (or goes when there is no room for
// it), the staged leftovers go.
void KeepOutgoingAsPrevious(const StagingArea& area);

}  // namespace install
