#include "install/switch/set_switch.h"

#include <windows.h>
#include <shlwapi.h>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/archive/crc32.h"
#include "install/fault_points.h"
#include "install/lower_case.h"
#include "install/switch/engine_files.h"
#include "install/switch/folder_tree.h"
#include "install/switch/kept_set.h"
#include "install/switch/restart_pending.h"
#include "install/switch/set_manifest.h"
#include "install/switch/staged_flush.h"

namespace install {
namespace {

bool Exists(const std::wstring& path) { return ::PathFileExistsW(path.c_str()) != FALSE; }

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool IsWhole(const std::wstring& path, const JournalEntry& entry) {
    uint64_t size = 0;
    uint32_t crc = 0;
    return FileSizeAndCrc(path, size, crc) && size == entry.size && crc == entry.crc;
}

bool IsRegisteredForRestart(const std::wstring& source) {
    for (const std::wstring& registered : PendingRenameSources(ReadPendingRenames()))
        if (Lower(registered) == Lower(source)) return true;
    return false;
}

bool RegisterForRestart(const std::wstring& staged, const std::wstring& target) {
    return ::MoveFileExW(staged.c_str(), target.c_str(),
                         MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
}

}  // namespace

CSetSwitch::CSetSwitch(const StagingArea& area, const SwapJournal& journal, const SwapRecords& records)
    : area_(area), journal_(journal), records_(records) {}

std::wstring CSetSwitch::Target(size_t i) const {
    return area_.engineRoot + L"\\" + journal_.entries[i].item;
}
std::wstring CSetSwitch::Incoming(size_t i) const {
    return area_.Folder(journal_.incomingFolder) + L"\\" + journal_.entries[i].item;
}
std::wstring CSetSwitch::Outgoing(size_t i) const {
    return area_.Outgoing() + L"\\" + journal_.entries[i].item;
}

bool CSetSwitch::Rename(const std::wstring& from, const std::wstring& to) {
    // Renames are the whole cost of a switch: each destination folder is made once.
    const std::wstring folder = FolderOf(to);
    if (!folder.empty() && madeFolders_.insert(folder).second) CreateComplexDir(folder);
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool CSetSwitch::SwitchIn(const std::function<void(size_t, size_t)>& onEntry) {
    FW_RETURN_IF(!writer_.Open(area_.SwapRecords()), false, L"cannot open %ls (error %lu)",
                 area_.SwapRecords().c_str(), ::GetLastError());
    fresh_ = true;
    const size_t count = journal_.entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (!Place(i)) {
            fw::LogStep(L"switch failed at %ls", Target(i).c_str());
            fresh_ = false;
            return false;
        }
        FaultAt(L"swapped", static_cast<unsigned>(i + 1));
        if (onEntry) onEntry(i, count);
    }
    fresh_ = false;
    writer_.Close();
    return true;
}

bool CSetSwitch::Complete() {
    FW_RETURN_IF(!writer_.Open(area_.SwapRecords()), false, L"cannot open %ls (error %lu)",
                 area_.SwapRecords().c_str(), ::GetLastError());
    for (size_t i = 0; i < journal_.entries.size(); ++i)
        if (!Place(i)) return false;
    writer_.Close();
    return true;
}

// One entry forward, from wherever it stands: the first pass costs two renames and no look-ups.
bool CSetSwitch::Place(size_t i) {
    const auto deferred = records_.deferred.find(i);
    if (deferred != records_.deferred.end()) return ResumeDeferral(i, deferred->second);
    if (!journal_.entries[i].incoming) return TakeOut(i);
    if (journal_.entries[i].atRestart) return HandToRestart(i);
    const std::wstring target = Target(i);
    const std::wstring incoming = Incoming(i);
    const std::wstring outgoing = Outgoing(i);
    if (!fresh_ && !Exists(incoming)) return Exists(target);  // already in place
    if (fresh_ || (Exists(target) && !Exists(outgoing))) {
        // The self-protection modules stay where they are until the restart.
        if (IsProtectedEngineFile(target) && (!fresh_ || Exists(target))) return Defer(i, L"protected");
        if (FaultAt(L"rename", static_cast<unsigned>(i + 1)) && (!fresh_ || Exists(target)))
            return Defer(i, L"rename refused");
        if (!Rename(target, outgoing)) {
            const DWORD error = ::GetLastError();
            if (!fresh_ || !IsMissing(error)) return Defer(i, L"in use, error " + std::to_wstring(error));
        }
    }
    FW_RETURN_IF(!Rename(incoming, target), false, L"cannot rename the staged %ls into place (error %lu)",
                 incoming.c_str(), ::GetLastError());
    fw::LogStep(L"placed %ls", target.c_str());
    return true;
}

bool CSetSwitch::TakeOut(size_t i) {
    const std::wstring target = Target(i);
    if (!Exists(target) || Exists(Outgoing(i))) return true;
    FW_RETURN_IF(!Rename(target, Outgoing(i)), false, L"cannot take %ls out (error %lu)", target.c_str(),
                 ::GetLastError());
    fw::LogStep(L"removed %ls", target.c_str());
    return true;
}

bool CSetSwitch::Defer(size_t i, const std::wstring& reason) {
    const std::wstring target = Target(i);
    // Beside the target, on its volume: the restart's rename then needs no copy.
    const std::wstring beside = FreshTempNameIn(FolderOf(target));
    FW_RETURN_IF(beside.empty(), false, L"no name beside %ls for the restart (error %lu)", target.c_str(),
                 ::GetLastError());
    // Recorded first, so that the recovery knows of every file staged beside a target.
    FW_RETURN_IF(!writer_.Deferred(i, beside), false, L"cannot record the deferral of %ls (error %lu)",
                 target.c_str(), ::GetLastError());
    records_.deferred[i] = beside;
    return StageForRestart(i, beside, reason);
}

// A kept file held open: neither read nor moved now, the restart renames it from where it lies
// (KeepOutgoingAsPrevious leaves that folder alone until then).
bool CSetSwitch::HandToRestart(size_t i) {
    const std::wstring target = Target(i);
    const std::wstring incoming = Incoming(i);
    if (!Exists(incoming)) return Exists(target);  // a restart since has put it in place
    KeepOldBytes(i);
    if (FaultAt(L"deferral") || !RegisterForRestart(incoming, target)) {
        fw::LogStep(L"cannot register %ls for the next restart (error %lu)", target.c_str(),
                    ::GetLastError());
        return false;
    }
    NoteReplacementAtRestart(target);
    fw::LogStep(L"handed %ls to the next restart (the kept %ls is in use)", target.c_str(), incoming.c_str());
    return true;
}

// The incoming file beside its target and registered for the restart; the old bytes are kept.
bool CSetSwitch::StageForRestart(size_t i, const std::wstring& beside, const std::wstring& reason) {
    const std::wstring target = Target(i);
    const std::wstring incoming = Incoming(i);
    KeepOldBytes(i);
    FW_RETURN_IF(!::MoveFileExW(incoming.c_str(), beside.c_str(), MOVEFILE_WRITE_THROUGH), false,
                 L"cannot stage %ls beside its target (error %lu)", target.c_str(), ::GetLastError());
    if (FaultAt(L"deferral") || !RegisterForRestart(beside, target)) {
        fw::LogStep(L"cannot register %ls for the next restart (error %lu)", target.c_str(),
                    ::GetLastError());
        ::MoveFileExW(beside.c_str(), incoming.c_str(), MOVEFILE_WRITE_THROUGH);
        return false;
    }
    NoteReplacementAtRestart(target);
    fw::LogStep(L"deferred %ls to the next restart (%ls; staged as %ls)", target.c_str(), reason.c_str(),
                beside.c_str());
    FaultAt(L"deferred");
    return true;
}

// A deferral a crashed run recorded: taken again from the step it had reached.
bool CSetSwitch::ResumeDeferral(size_t i, const std::wstring& beside) {
    // Registering the same rename twice is harmless: the second finds its source gone.
    if (Exists(beside)) return RegisterForRestart(beside, Target(i));
    if (Exists(Incoming(i))) return StageForRestart(i, beside, L"resumed");
    return Exists(Target(i));  // a restart since the crash has swapped it in
}

// The previous set must be able to return the file the restart replaces.
void CSetSwitch::KeepOldBytes(size_t i) {
    const std::wstring target = Target(i);
    const std::wstring outgoing = Outgoing(i);
    if (!Exists(target) || Exists(outgoing)) return;
    CreateComplexDir(FolderOf(outgoing));
    if (!::CopyFileW(target.c_str(), outgoing.c_str(), TRUE) || !FlushFileToDisk(outgoing)) {
        fw::LogStep(L"the old %ls cannot be read (error %lu): the previous set will lack it", target.c_str(),
                    ::GetLastError());
        ::DeleteFileW(outgoing.c_str());
    }
}

bool CSetSwitch::Back(size_t i) {
    const JournalEntry& entry = journal_.entries[i];
    const std::wstring target = Target(i);
    const std::wstring incoming = Incoming(i);
    const std::wstring outgoing = Outgoing(i);
    const auto deferred = records_.deferred.find(i);
    if (deferred != records_.deferred.end()) {
        // Without its source the registered rename does nothing at the restart.
        if (Exists(deferred->second) && !::MoveFileExW(deferred->second.c_str(), incoming.c_str(), 0) &&
            !::DeleteFileW(deferred->second.c_str())) {
            fw::LogStep(L"cannot withdraw the restart replacement of %ls (error %lu)", target.c_str(),
                        ::GetLastError());
            return false;
        }
        records_.deferred.erase(deferred);
        // The old file is still in place; what the outgoing folder holds is only its copy.
        if (Exists(incoming) || !Exists(outgoing)) return true;
    }
    if (entry.atRestart && IsRegisteredForRestart(incoming)) {
        fw::LogStep(
            L"cannot withdraw the restart replacement of %ls: the next start after the restart puts it back",
            target.c_str());
        return false;
    }
    // Nothing takes an incoming file away but its rename into place (or a deferral, above).
    if (entry.incoming && !Exists(incoming) && Exists(target)) {
        if (!::MoveFileExW(target.c_str(), incoming.c_str(), MOVEFILE_WRITE_THROUGH)) {
            fw::LogStep(L"cannot take %ls back out (error %lu)", target.c_str(), ::GetLastError());
            return false;
        }
    }
    if (Exists(outgoing) && !Exists(target)) {
        if (!Rename(outgoing, target)) {
            fw::LogStep(L"cannot put back %ls (error %lu)", target.c_str(), ::GetLastError());
            return false;
        }
        fw::LogStep(L"put back %ls", target.c_str());
    }
    return true;
}

bool CSetSwitch::IncomingWhole() const {
    for (size_t i = 0; i < journal_.entries.size(); ++i) {
        const JournalEntry& entry = journal_.entries[i];
        if (!entry.incoming || entry.atRestart) continue;  // a held kept file cannot be read
        const auto deferred = records_.deferred.find(i);
        // Staged, waiting beside its target for the restart, or in place (a restart since the
        // crash may have done the waiting rename).
        std::wstring file = Incoming(i);
        if (deferred != records_.deferred.end() && Exists(deferred->second)) file = deferred->second;
        if (!Exists(file)) file = Target(i);
        FW_RETURN_IF(!IsWhole(file, entry), false, L"recovery: %ls is not whole", file.c_str());
    }
    return true;
}

bool CSetSwitch::RollBack() {
    if (!records_.rollingBack) {
        // Recorded first: a start after a crash from here on carries the rollback on.
        if (!writer_.IsOpen()) writer_.Open(area_.SwapRecords());
        if (!writer_.RollingBack())
            fw::LogStep(L"cannot record the rollback in %ls (error %lu)", area_.SwapRecords().c_str(),
                        ::GetLastError());
        records_.rollingBack = true;
    }
    fw::LogStep(L"putting the previous files back");
    bool whole = true;
    for (size_t i = journal_.entries.size(); i-- > 0;) whole = Back(i) && whole;
    writer_.Close();
    if (!whole) {
        fw::LogStep(
            L"switch not rolled back whole: the old files still out stay in %ls with the journal; "
            L"the next start puts them back",
            area_.Outgoing().c_str());
        return false;
    }
    ::DeleteFileW(area_.Journal().c_str());
    ::DeleteFileW(area_.SwapRecords().c_str());
    DeleteFolderTree(area_.Outgoing(), true);
    // A rollback command's incoming files are the previous set: they stay for another try.
    if (journal_.incomingFolder != L"previous") DeleteFolderTree(area_.Incoming(), true);
    fw::LogStep(L"switch rolled back: the engine folder holds the files it had");
    return true;
}

std::vector<std::wstring> CSetSwitch::RestartTargets() const {
    std::vector<std::wstring> targets;
    for (const auto& deferred : records_.deferred) targets.push_back(Target(deferred.first));
    for (size_t i = 0; i < journal_.entries.size(); ++i)
        if (journal_.entries[i].atRestart) targets.push_back(Target(i));
    return targets;
}

void CSetSwitch::Commit() {
    SetManifest manifest;
    for (size_t i = 0; i < journal_.entries.size(); ++i) {
        const JournalEntry& entry = journal_.entries[i];
        if (Exists(Outgoing(i)))
            manifest.had.push_back(entry.item);
        else if (entry.incoming && !records_.deferred.count(i) && !(entry.atRestart && Exists(Target(i))))
            manifest.added.push_back(entry.item);
    }
    // A switch that only added files moved none out: its set is the folder all the same.
    CreateComplexDir(area_.Outgoing());
    const bool recorded = !manifest.Empty() && WriteManifest(area_.OutgoingManifest(), manifest);
    if (!recorded)
        fw::LogStep(L"the outgoing set is not recorded (error %lu): the previous set stays",
                    ::GetLastError());
    // From here on the switch is done: a crash no longer undoes it.
    ::DeleteFileW(area_.Journal().c_str());
    ::DeleteFileW(area_.SwapRecords().c_str());
    fw::LogStep(L"switch done: %u files", static_cast<unsigned>(journal_.entries.size()));
    FaultAt(L"before-cleanup");
    if (recorded) {
        KeepOutgoingAsPrevious(area_);
    } else {
        DeleteFolderTree(area_.Outgoing(), true);
        if (::PathIsDirectoryW(area_.Incoming().c_str())) DeleteFolderTree(area_.Incoming(), true);
    }
}

}  // namespace install
