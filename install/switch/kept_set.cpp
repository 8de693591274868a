/*
 * Turns the outgoing set into the previous one by renames. The files on disk, not any memory of an
 * earlier call, tell which step comes next, so a call after a crash goes on where the last one
 * stopped. In each pair of renames the folder moves before its record, so a folder without a
 * record shows a pair that was cut in two. KeepOutgoingAsPrevious first looks for registered
 * restart renames, then finishes such a pair, or else reads the record, checks the room, retires
 * the old set and moves the new one in.
 */
#include "install/switch/kept_set.h"

#include <windows.h>
#include <shlwapi.h>

#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/lower_case.h"
#include "install/switch/folder_tree.h"
#include "install/switch/restart_pending.h"
#include "install/switch/set_manifest.h"

namespace install {
namespace {

bool IsFolder(const std::wstring& path) { return ::PathIsDirectoryW(path.c_str()) != FALSE; }
bool Exists(const std::wstring& path) { return ::PathFileExistsW(path.c_str()) != FALSE; }

// Write-through makes the call return only once the move is on disk, which keeps the order of the
// renames across a crash. Replacing works for files only: a folder must not exist yet under the
// target name.
bool MoveDurably(const std::wstring& from, const std::wstring& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           FALSE;
}

// Adds up the file sizes of the whole tree; a folder that is missing counts as 0. A size comes in
// two halves: high 1 and low 5 make 4294967301 bytes.
uint64_t FolderBytes(const std::wstring& folder) {
    uint64_t bytes = 0;
    WIN32_FIND_DATAW found;
    fw::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return 0;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            bytes += FolderBytes(folder + L"\\" + name);
        else
            bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (::FindNextFileW(find.get(), &found));
    return bytes;
}

void DropOutgoing(const StagingArea& area) {
    DeleteFolderTree(area.Outgoing(), true);
    ::DeleteFileW(area.OutgoingManifest().c_str());
}

// previous\ and previous.txt out of the way; each rename only when its source is still there.
bool Retire(const StagingArea& area) {
    if (IsFolder(area.Previous())) {
        // Both there: the retired set is a leftover its successor outlived.
        if (IsFolder(area.Retired())) DeleteFolderTree(area.Retired(), true);
        if (!MoveDurably(area.Previous(), area.Retired())) return false;
    }
    return !Exists(area.PreviousManifest()) || MoveDurably(area.PreviousManifest(), area.RetiredManifest());
}

}  // namespace

bool PreviousSetWaitsForRestart(const StagingArea& area) {
    // The closing "\" keeps a sibling out: "previous\a.dll" matches, "previous2\a.dll" does not.
    const std::wstring folder = Lower(area.Previous()) + L"\\";
    for (const std::wstring& source : PendingRenameSources(ReadPendingRenames()))
        if (Lower(source).compare(0, folder.size(), folder) == 0) return true;
    return false;
}

void RemoveRetiredSet(const StagingArea& area) {
    if (IsFolder(area.Retired())) DeleteFolderTree(area.Retired(), true);
    ::DeleteFileW(area.RetiredManifest().c_str());
}

void KeepOutgoingAsPrevious(const StagingArea& area) {
    if (PreviousSetWaitsForRestart(area)) {
        // Renaming previous\ would move the registered rename's source away.
        fw::LogStep(L"the previous set waits in %ls until the restart has put back a file in use",
                    area.Outgoing().c_str());
        return;
    }
    if (!IsFolder(area.Outgoing()) && IsFolder(area.Previous()) && !Exists(area.PreviousManifest())) {
        // A crash between the two renames that make the outgoing set the previous one.
        if (MoveDurably(area.OutgoingManifest(), area.PreviousManifest())) {
            // The retired set may go only now that its successor has both its folder and its
            // record.
            RemoveRetiredSet(area);
            fw::LogStep(L"previous set kept in %ls", area.Previous().c_str());
        }
    } else {
        // The outgoing folder may be missing here. It is then created further down, so that the
        // rename has a source.
        SetManifest manifest;
        if (!ReadManifest(area.OutgoingManifest(), manifest)) {
            SetAsideStagingState(area, {L"outgoing", L"outgoing.txt"},
                                 L"the record of the outgoing set cannot be read; the previous set stays");
            return;
        }
        uint64_t bytes = 0;
        // Only files named in the record are counted, and one that cannot be found adds nothing.
        for (const std::wstring& item : manifest.had) {
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (::GetFileAttributesExW((area.Outgoing() + L"\\" + item).c_str(), GetFileExInfoStandard,
                                       &data))
                bytes += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
        // Keeping the set must not leave the volume with less free than the set itself takes;
        // the set it replaces gives its room back.
        const uint64_t freeBytes = FreeBytesOnVolumeOf(area.root) + FolderBytes(area.Previous());
        // With 300 bytes free and 200 in previous\, a set of 400 fits into the 500 and is kept,
        // while one of 600 is dropped.
        if (freeBytes < bytes) {
            fw::LogStep(L"no room to keep the previous set (%llu bytes free, %llu needed): none kept",
                        static_cast<unsigned long long>(freeBytes), static_cast<unsigned long long>(bytes));
            DropOutgoing(area);
            // The older set goes as well, so no set to return to is left afterwards.
            DeleteFolderTree(area.Previous(), true);
            ::DeleteFileW(area.PreviousManifest().c_str());
        } else if (!CreateComplexDir(area.Outgoing()) || !Retire(area) ||
                   !MoveDurably(area.Outgoing(), area.Previous()) ||
                   !MoveDurably(area.OutgoingManifest(), area.PreviousManifest())) {
            // What is in place now is taken up again by the next start.
            fw::LogStep(L"the previous set cannot be replaced yet (error %lu)", ::GetLastError());
            return;
        } else {
            RemoveRetiredSet(area);
            fw::LogStep(L"previous set kept in %ls (%u files, %llu bytes)", area.Previous().c_str(),
                        static_cast<unsigned>(manifest.had.size()), static_cast<unsigned long long>(bytes));
        }
    }
    // The early returns above skip this step, so the staged files stay in those cases.
    if (IsFolder(area.Incoming())) DeleteFolderTree(area.Incoming(), true);
}

}  // namespace install
