/*
 * Prepares the journal that a switch will follow, without changing the engine folder. For an
 * installation, the unpacked files are first copied into staging where needed, then each is listed
 * with its size and CRC. For a rollback, the manifest of the previous set says which files come
 * back and which leave, and each kept file is read to measure it. A journal built here is meant
 * for use only when the result is kResultOk; on other results it may be half filled.
 */
#include "install/switch/switch_plans.h"

#include <windows.h>
#include <shlwapi.h>

#include "config/result_codes.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/archive/crc32.h"
#include "install/fault_points.h"
#include "install/switch/folder_tree.h"
#include "install/switch/set_manifest.h"
#include "install/switch/staged_flush.h"

namespace install {

bool CopyIntoStaging(const std::wstring& folder, const std::vector<std::wstring>& items,
                     const StagingArea& area) {
    fw::LogStep(L"copying the unpacked files into the staging folder %ls", area.Incoming().c_str());
    for (const std::wstring& item : items) {
        const std::wstring source = folder + L"\\" + item;
        const std::wstring staged = area.Incoming() + L"\\" + item;
        // Skipping is harmless only because PlanInstallSwitch looks for every item in staging
        // afterwards and refuses an incomplete set.
        if (!::PathFileExistsW(source.c_str())) continue;  // reported when the switch is planned
        // The result is not looked at: if the folder is not there, the copy that follows fails and
        // ends the staging.
        CreateComplexDir(FolderOf(staged));
        FW_RETURN_IF(FaultAt(L"disk-full") || !::CopyFileW(source.c_str(), staged.c_str(), FALSE) ||
                         !FlushFileToDisk(staged),
                     false, L"cannot stage %ls (error %lu)", item.c_str(), ::GetLastError());
    }
    return true;
}

config::ResultCode PlanInstallSwitch(const StagingArea& area, const std::vector<std::wstring>& items,
                                     const std::map<std::wstring, ItemChecksum>& checksums,
                                     SwapJournal& journal) {
    journal = SwapJournal();
    journal.incomingFolder = L"new";
    bool missing = false;
    for (const std::wstring& item : items) {
        const std::wstring staged = area.Incoming() + L"\\" + item;
        if (!::PathFileExistsW(staged.c_str())) {
            fw::LogStep(L"unpacked file %ls is missing", item.c_str());
            // The loop goes on, so the log names all the missing files before the switch is
            // refused.
            missing = true;
            continue;
        }
        JournalEntry entry;
        entry.item = item;
        // The lookup needs the item spelled exactly as in the map, case included. The archive's
        // values describe the file as it was packed; values measured from the staged file can only
        // describe what reached staging, so they are the second choice. A size without a defined
        // CRC is not used either.
        const auto known = checksums.find(item);
        if (known != checksums.end() && known->second.crcDefined) {
            entry.size = known->second.size;
            entry.crc = known->second.crc;
        } else if (!FileSizeAndCrc(staged, entry.size, entry.crc)) {
            fw::LogStep(L"staged file %ls cannot be read", staged.c_str());
            return config::kResultNotPlaced;
        }
        journal.entries.push_back(entry);
    }
    FW_RETURN_IF(missing, config::kResultFileMissing, L"nothing placed: the set is incomplete");
    // An empty item list also ends here, with no entries; RunSetSwitch then has nothing to switch
    // and writes no journal.
    return config::kResultOk;
}

config::ResultCode PlanRollbackSwitch(const StagingArea& area, SwapJournal& journal) {
    SetManifest previous;
    FW_RETURN_IF(area.Empty() || !::PathFileExistsW(area.PreviousManifest().c_str()),
                 config::kResultNoPreviousSet, L"rollback: no previous set to return to");
    if (!ReadManifest(area.PreviousManifest(), previous)) {
        // The folder and its record are named together, since the files are of no use to a
        // rollback without the list that says where they belong.
        SetAsideStagingState(area, {L"previous", L"previous.txt"},
                             L"rollback: the record of the previous set cannot be read");
        return config::kResultNoPreviousSet;
    }
    journal = SwapJournal();
    journal.incomingFolder = L"previous";
    std::vector<JournalEntry> held;
    for (const std::wstring& item : previous.had) {
        JournalEntry entry;
        entry.item = item;
        const std::wstring kept = area.Previous() + L"\\" + item;
        if (!FileSizeAndCrc(kept, entry.size, entry.crc)) {
            // A file another program holds is there all the same: the restart puts it in place.
            const DWORD error = ::GetLastError();
            // The error code was saved first because this call may replace the thread's last
            // error, and the choice below between waiting for the restart and giving up depends on
            // it.
            if (!::PathFileExistsW(kept.c_str())) {
                fw::LogStep(L"rollback: the previous set lacks %ls", item.c_str());
                return config::kResultNoPreviousSet;
            }
            // Only these two errors mean that another program has the file open or locked, which a
            // restart ends. Any other error may still be there after the restart, so the rollback
            // stops before anything is moved.
            if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
                fw::LogStep(L"rollback: the previous set's %ls cannot be read (error %lu): nothing placed",
                            item.c_str(), error);
                return config::kResultNotPlaced;
            }
            fw::LogStep(
                L"rollback: the previous set's %ls cannot be read now (error %lu): it goes back at the "
                L"next restart",
                item.c_str(), error);
            entry.atRestart = true;
            // With three files to bring back, the second of them held, and one to remove, the
            // journal's order is first, third, removed, second. The swap records count entries in
            // this order.
            held.push_back(entry);
            continue;
        }
        journal.entries.push_back(entry);
    }
    for (const std::wstring& item : previous.added) {
        JournalEntry entry;
        entry.item = item;
        // Size and CRC stay zero: nothing comes in for this entry, and its "remove" line does not
        // carry them.
        entry.incoming = false;
        journal.entries.push_back(entry);
    }
    // Last: a restart rename once registered cannot be withdrawn, so nothing may fail after it.
    journal.entries.insert(journal.entries.end(), held.begin(), held.end());
    fw::LogStep(L"rollback: returning to the previous set (%u files back, %u removed)",
                static_cast<unsigned>(previous.had.size()), static_cast<unsigned>(previous.added.size()));
    return config::kResultOk;
}

}  // namespace install
