/*
 * Brings the disk back to a known state after a run that was killed. The staging area comes first:
 * a journal there means an unsettled switch, which is completed or rolled back, while other
 * leftovers are kept as the previous set or deleted. Temporary files below the engine root follow,
 * except those a registered restart rename still needs, and then abandoned work folders. Lock
 * files tell a killed run from one still at work, whose folders are left alone. If a switch cannot
 * be settled, its journal stays and blocks new switches until a later start succeeds.
 */
#include "install/switch/switch_recovery.h"

#include <windows.h>
#include <shlwapi.h>

#include <set>
#include <vector>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/lower_case.h"
#include "install/suite_control/setup_marker.h"
#include "install/switch/folder_tree.h"
#include "install/switch/kept_set.h"
#include "install/switch/restart_pending.h"
#include "install/switch/set_switch.h"
#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"

namespace install {
namespace {

// The files that renames registered for the next restart still need (their sources), lower case.
std::set<std::wstring> PendingRestartSources() {
    // Lower case on both sides makes the lookup in RemoveOldTemporaryFiles independent of how the
    // paths were spelled when they were registered.
    std::set<std::wstring> sources;
    for (const std::wstring& source : PendingRenameSources(ReadPendingRenames()))
        sources.insert(Lower(source));
    return sources;
}

// Goes through the subfolders too, with the same pending set. A folder that cannot be listed is
// passed over, and a file that cannot be deleted is only logged, so neither stops the recovery.
void RemoveOldTemporaryFiles(const std::wstring& folder, const std::set<std::wstring>& pending) {
    WIN32_FIND_DATAW found;
    fw::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            RemoveOldTemporaryFiles(path, pending);
            continue;
        }
        // Seven characters are "tar" plus ".tmp", so the two parts cannot overlap: "tar.tmp" just
        // matches. The length test also has to come before size() - 4, which would wrap round for
        // a shorter name.
        const std::wstring lower = Lower(name);
        if (lower.compare(0, 3, L"tar") != 0 || lower.size() < 7 ||
            lower.compare(lower.size() - 4, 4, L".tmp") != 0)
            continue;
        if (pending.count(Lower(path))) continue;  // the restart swaps or deletes it
        if (::DeleteFileW(path.c_str()))
            fw::LogStep(L"recovery: removed the leftover %ls", path.c_str());
        else
            fw::LogStep(L"recovery: leftover %ls is in use (error %lu): left alone", path.c_str(),
                        ::GetLastError());
    } while (::FindNextFileW(find.get(), &found));
}

void RemoveStaleWorkFolders() {
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH, temp);
    // Zero means the call failed; MAX_PATH or more means the buffer was too small and the number
    // is the size needed. Past this line temp holds a path that is not empty, as back() needs.
    if (length == 0 || length >= MAX_PATH) return;
    std::wstring folder = temp;
    if (folder.back() != L'\\') folder += L'\\';
    WIN32_FIND_DATAW found;
    fw::UniqueFind find(::FindFirstFileW((folder + L"Tarvo_install_*").c_str(), &found));
    if (!find) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring path = folder + found.cFileName;
        // A folder whose lock is held belongs to an installer still running, and deleting it would
        // take away files in use.
        if (IsHeldByAnotherRun(path + L"\\run.lock")) {
            fw::LogStep(L"recovery: work folder %ls belongs to a running installer", path.c_str());
            continue;
        }
        // A folder only partly removed still matches the name pattern, so a later start tries it
        // again.
        const bool gone = DeleteFolderTree(path + L"\\", false);
        fw::LogStep(L"recovery: earlier work folder %ls %ls", path.c_str(),
                    gone ? L"removed" : L"only partly removed");
    } while (::FindNextFileW(find.get(), &found));
}

// The switch a killed run left: its journal decides between finishing and undoing. A journal
// or progress that cannot be read is set aside; false when the switch is left for a later start.
bool SettleJournal(const StagingArea& area) {
    SwapJournal journal;
    SwapProgress progress;
    // The journal is read first because the progress is checked against its entries.
    if (!ReadJournal(area.Journal(), journal) ||
        !ReadProgress(area.Progress(), journal, area.engineRoot, progress)) {
        SetAsideStagingState(area,
                             {L"journal.txt", L"journal.progress", L"outgoing", L"outgoing.txt", L"new"},
                             L"recovery: the journal of a killed run cannot be read or is refused");
        return true;
    }
    fw::LogStep(L"recovery: a killed run left the switch of %u files",
                static_cast<unsigned>(journal.entries.size()));
    CSetSwitch pending(area, journal, progress);
    // The order of the tests matters. A run that had begun to roll back must not be turned forward
    // again, and Complete may start only when all incoming files are whole. If Complete itself
    // fails, control falls through to the rollback.
    if (!pending.WasRollingBack() && pending.IncomingWhole() && pending.Complete()) {
        fw::LogStep(L"recovery: switch completed");
        pending.Commit();
        return true;
    }
    fw::LogStep(L"recovery: rolling the switch back");
    // False means the rollback could not be finished; the caller then leaves the journal in place,
    // and RunSetSwitch places nothing while it exists.
    return pending.RollBack();
}

void RecoverStagingArea(const StagingArea& area) {
    // This comes before any other look at the folder: the files of a running installer look just
    // like those of a killed one.
    FW_RETURN_IF(IsHeldByAnotherRun(area.Lock()), ,
                 L"recovery: staging folder %ls is in use by a running installer", area.root.c_str());
    // The journal is tested before the manifest of the outgoing files: while it exists the switch
    // is not settled, and those files must not yet be taken for the previous set.
    if (::PathFileExistsW(area.Journal().c_str())) {
        if (!SettleJournal(area)) return;  // the marker and the lock stay with the journal
    } else if (::PathFileExistsW(area.OutgoingManifest().c_str())) {
        fw::LogStep(L"recovery: the last switch was done; keeping its outgoing files");
        KeepOutgoingAsPrevious(area);
    } else {
        // With neither file the run died before its journal was written, so the engine folder was
        // not yet changed and the staged files can go.
        if (::PathIsDirectoryW(area.Incoming().c_str())) {
            DeleteFolderTree(area.Incoming(), true);
            fw::LogStep(L"recovery: removed the staged files of a killed run");
        }
        if (::PathIsDirectoryW(area.Outgoing().c_str())) DeleteFolderTree(area.Outgoing(), true);
        ::DeleteFileW(area.Progress().c_str());
    }
    // No journal (any more): nothing of a switch is under way in the engine folder.
    if (IsSetupMarkerSet()) {
        // RunSetSwitch sets the marker before it writes the journal, so a run killed between the
        // two leaves a marker without a journal; it is cleared here.
        RemoveSetupMarker();
        fw::LogStep(L"recovery: no switch under way: \"SetupKilled\" removed");
    }
    RemoveRetiredSet(area);
    // WriteTextWhole leaves such a file when the run is killed before the rename. It never became
    // the real record, so its content does not count.
    for (const wchar_t* name : {L"journal.txt.tmp", L"outgoing.txt.tmp", L"previous.txt.tmp"})
        ::DeleteFileW(area.Folder(name).c_str());
    ::DeleteFileW(area.Lock().c_str());
    ::RemoveDirectoryW(area.root.c_str());  // only when nothing is kept in it
}

}  // namespace

// The order matters: settling the switch may change which renames wait for the restart, so the
// pending sources are read only after it. Without a suite folder nothing is done, not even for the
// work folders.
void RecoverInterruptedSwitch(const std::wstring& suiteFolder) {
    if (suiteFolder.empty()) return;
    const std::wstring engineRoot = EngineRootOf(suiteFolder);
    const StagingArea area = StagingAreaFor(engineRoot);
    if (!area.Empty() && ::PathIsDirectoryW(area.root.c_str())) RecoverStagingArea(area);
    if (::PathIsDirectoryW(engineRoot.c_str())) RemoveOldTemporaryFiles(engineRoot, PendingRestartSources());
    RemoveStaleWorkFolders();
}

}  // namespace install
