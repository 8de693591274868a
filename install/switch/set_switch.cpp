#include "install/switch/set_switch.h"

#include <windows.h>
#include <shlwapi.h>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/archive/crc32.h"
#include "install/fault_points.h"
#include "install/switch/engine_files.h"
#include "install/switch/folder_tree.h"

namespace install {
namespace {

bool Exists(const std::wstring& path) { return ::PathFileExistsW(path.c_str()) != FALSE; }

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool IsWhole(const std::wstring& path, const JournalEntry& entry) {
    uint64_t size = 0;
    uint32_t crc = 0;
    return FileSizeAndCrc(path, size, crc) && size == entry.size && crc == entry.crc;
}

uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

CSetSwitch::CSetSwitch(const StagingArea& area, const SwapJournal& journal)
    : area_(area), journal_(journal), progress_(ReadProgress(area.Progress(), journal.entries.size())) {}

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
    return ::MoveFileW(from.c_str(), to.c_str()) != FALSE;
}

bool CSetSwitch::SwitchIn(const std::function<void(size_t, size_t)>& onEntry) {
    writer_.Open(area_.Progress());
    const size_t count = journal_.entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (!ForwardFresh(i)) {
            fw::LogStep(L"switch failed at %ls: putting the previous files back", Target(i).c_str());
            writer_.Close();
            RollBack();
            return false;
        }
        FaultAt(L"swapped", static_cast<unsigned>(i + 1));
        if (onEntry) onEntry(i, count);
    }
    writer_.Close();
    return true;
}

// The first pass of a switch: every incoming file is staged and nothing is out yet, so each
// entry costs its two renames and no look-ups.
bool CSetSwitch::ForwardFresh(size_t i) {
    const JournalEntry& entry = journal_.entries[i];
    if (!entry.incoming) return Forward(i);
    const std::wstring target = Target(i);
    if (IsProtectedEngineFile(target) && Exists(target)) return Defer(i, L"protected");
    if (FaultAt(L"rename", static_cast<unsigned>(i + 1)) && Exists(target))
        return Defer(i, L"rename refused");
    if (!Rename(target, Outgoing(i))) {
        const DWORD error = ::GetLastError();
        if (!IsMissing(error)) {
            const std::wstring reason = L"in use, error " + std::to_wstring(error);
            return Defer(i, reason.c_str());
        }
    }
    FW_RETURN_IF(!Rename(Incoming(i), target), false, L"cannot rename the staged %ls into place (error %lu)",
                 Incoming(i).c_str(), ::GetLastError());
    progress_.swapped[i] = true;
    writer_.Swapped(i);
    fw::LogStep(L"placed %ls", target.c_str());
    return true;
}

bool CSetSwitch::Forward(size_t i) {
    const auto deferred = progress_.deferred.find(i);
    if (deferred != progress_.deferred.end()) {
        // A crash may have come between the record and the registration: registering the same
        // rename twice is harmless (the second finds its source gone).
        return !Exists(deferred->second) ||
               ::MoveFileExW(deferred->second.c_str(), Target(i).c_str(),
                             MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
    }
    const JournalEntry& entry = journal_.entries[i];
    const std::wstring target = Target(i);
    const std::wstring outgoing = Outgoing(i);
    const bool oldInPlace = Exists(target) && !Exists(outgoing);
    if (!entry.incoming) {
        if (!oldInPlace) return true;
        if (Rename(target, outgoing)) {
            fw::LogStep(L"removed %ls", target.c_str());
            return true;
        }
        fw::LogStep(L"cannot take %ls out (error %lu)", target.c_str(), ::GetLastError());
        return false;
    }
    const std::wstring incoming = Incoming(i);
    if (!Exists(incoming)) return Exists(target);  // already in place
    if (oldInPlace) {
        // The self-protection modules stay where they are until the restart.
        if (IsProtectedEngineFile(target)) return Defer(i, L"protected");
        if (FaultAt(L"rename", static_cast<unsigned>(i + 1))) return Defer(i, L"rename refused");
        if (!Rename(target, outgoing)) {
            const std::wstring reason = L"in use, error " + std::to_wstring(::GetLastError());
            return Defer(i, reason.c_str());
        }
    }
    FW_RETURN_IF(!Rename(incoming, target), false, L"cannot rename the staged %ls into place (error %lu)",
                 incoming.c_str(), ::GetLastError());
    progress_.swapped[i] = true;
    writer_.Swapped(i);
    fw::LogStep(L"placed %ls", target.c_str());
    return true;
}

bool CSetSwitch::Defer(size_t i, const wchar_t* reason) {
    const std::wstring target = Target(i);
    const std::wstring incoming = Incoming(i);
    // Beside the target, on its volume: the restart's rename then needs no copy.
    const std::wstring beside = FreshTempNameIn(FolderOf(target));
    FW_RETURN_IF(beside.empty() || !::MoveFileW(incoming.c_str(), beside.c_str()), false,
                 L"cannot stage %ls beside its target (error %lu)", target.c_str(), ::GetLastError());
    // Recorded first, so that a crash never leaves a registered rename unknown to the recovery.
    writer_.Deferred(i, beside);
    progress_.deferred[i] = beside;
    if (FaultAt(L"deferral") || !::MoveFileExW(beside.c_str(), target.c_str(),
                                               MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
        fw::LogStep(L"cannot register %ls for the next restart (error %lu)", target.c_str(),
                    ::GetLastError());
        ::MoveFileW(beside.c_str(), incoming.c_str());
        progress_.deferred.erase(i);
        return false;
    }
    NoteReplacementAtRestart(target);
    fw::LogStep(L"deferred %ls to the next restart (%ls; staged as %ls)", target.c_str(), reason,
                beside.c_str());
    return true;
}

void CSetSwitch::Back(size_t i) {
    const std::wstring target = Target(i);
    const auto deferred = progress_.deferred.find(i);
    if (deferred != progress_.deferred.end()) {
        // Without its source the registered rename does nothing at the restart.
        const std::wstring incoming = Incoming(i);
        if (!::MoveFileW(deferred->second.c_str(), incoming.c_str()) &&
            !::DeleteFileW(deferred->second.c_str()))
            fw::LogStep(L"cannot withdraw the restart replacement of %ls (error %lu)", target.c_str(),
                        ::GetLastError());
        progress_.deferred.erase(deferred);
        return;
    }
    const JournalEntry& entry = journal_.entries[i];
    const std::wstring outgoing = Outgoing(i);
    if (entry.incoming) {
        const std::wstring incoming = Incoming(i);
        // The target is the incoming file when the old one is out, or when it was placed
        // where no old file was.
        if (!Exists(incoming) && Exists(target) && (Exists(outgoing) || progress_.swapped[i])) {
            if (!Rename(target, incoming))
                fw::LogStep(L"cannot take %ls back out (error %lu)", target.c_str(), ::GetLastError());
        }
        progress_.swapped[i] = false;
    }
    if (Exists(outgoing) && !Exists(target)) {
        if (Rename(outgoing, target))
            fw::LogStep(L"put back %ls", target.c_str());
        else
            fw::LogStep(L"cannot put back %ls (error %lu)", target.c_str(), ::GetLastError());
    }
}

bool CSetSwitch::IncomingWhole() const {
    for (size_t i = 0; i < journal_.entries.size(); ++i) {
        const JournalEntry& entry = journal_.entries[i];
        if (!entry.incoming) continue;
        const auto deferred = progress_.deferred.find(i);
        // Staged, waiting beside its target for the restart, or in place (a restart since the
        // crash may have done the waiting rename).
        std::wstring file = Incoming(i);
        if (deferred != progress_.deferred.end()) file = deferred->second;
        if (!Exists(file)) file = Target(i);
        FW_RETURN_IF(!IsWhole(file, entry), false, L"recovery: %ls is not whole", file.c_str());
    }
    return true;
}

bool CSetSwitch::Complete() {
    writer_.Open(area_.Progress());
    for (size_t i = 0; i < journal_.entries.size(); ++i) {
        if (!Forward(i)) {
            writer_.Close();
            return false;
        }
    }
    writer_.Close();
    return true;
}

void CSetSwitch::RollBack() {
    for (size_t i = journal_.entries.size(); i-- > 0;) Back(i);
    ::DeleteFileW(area_.Journal().c_str());
    ::DeleteFileW(area_.Progress().c_str());
    DeleteFolderTree(area_.Outgoing(), true);
    // A rollback command's incoming files are the previous set: they stay for another try.
    if (journal_.incomingFolder != L"previous") DeleteFolderTree(area_.Incoming(), true);
    fw::LogStep(L"switch rolled back: the engine folder holds the files it had");
}

std::vector<std::wstring> CSetSwitch::RestartTargets() const {
    std::vector<std::wstring> targets;
    for (const auto& deferred : progress_.deferred) targets.push_back(Target(deferred.first));
    return targets;
}

void CSetSwitch::Commit() {
    SetManifest manifest;
    for (size_t i = 0; i < journal_.entries.size(); ++i) {
        const JournalEntry& entry = journal_.entries[i];
        if (Exists(Outgoing(i)))
            manifest.had.push_back(entry.item);
        else if (entry.incoming && !progress_.deferred.count(i))
            manifest.added.push_back(entry.item);
    }
    if (!WriteManifest(area_.OutgoingManifest(), manifest))
        fw::LogStep(L"cannot record the outgoing set (error %lu)", ::GetLastError());
    // From here on the switch is done: a crash no longer undoes it.
    ::DeleteFileW(area_.Journal().c_str());
    ::DeleteFileW(area_.Progress().c_str());
    fw::LogStep(L"switch done: %u files", static_cast<unsigned>(journal_.entries.size()));
    FaultAt(L"before-cleanup");
    KeepOutgoingAsPrevious(area_);
}

void KeepOutgoingAsPrevious(const StagingArea& area) {
    SetManifest manifest;
    const bool recorded = ReadManifest(area.OutgoingManifest(), manifest);
    uint64_t bytes = 0;
    for (const std::wstring& item : manifest.had) bytes += FileSize(area.Outgoing() + L"\\" + item);

    DeleteFolderTree(area.Previous(), true);
    ::DeleteFileW(area.PreviousManifest().c_str());
    const uint64_t freeBytes = FreeBytesOnVolumeOf(area.root);
    // Keeping the set must not leave the volume with less free than the set itself takes.
    if (recorded && freeBytes >= bytes && ::MoveFileW(area.Outgoing().c_str(), area.Previous().c_str()) &&
        ::MoveFileW(area.OutgoingManifest().c_str(), area.PreviousManifest().c_str())) {
        fw::LogStep(L"previous set kept in %ls (%u files, %llu bytes)", area.Previous().c_str(),
                    static_cast<unsigned>(manifest.had.size()), static_cast<unsigned long long>(bytes));
    } else {
        if (recorded && freeBytes < bytes)
            fw::LogStep(L"no room to keep the previous set (%llu bytes free, %llu needed): none kept",
                        static_cast<unsigned long long>(freeBytes), static_cast<unsigned long long>(bytes));
        else
            fw::LogStep(L"previous set not kept");
        DeleteFolderTree(area.Outgoing(), true);
        DeleteFolderTree(area.Previous(), true);
        ::DeleteFileW(area.OutgoingManifest().c_str());
        ::DeleteFileW(area.PreviousManifest().c_str());
    }
    if (::PathIsDirectoryW(area.Incoming().c_str())) DeleteFolderTree(area.Incoming(), true);
}

}  // namespace install
