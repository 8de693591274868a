// CInstallProc's unpacking: the archive library, the unpack folder and the extraction
// callbacks (install/install_proc.h).
#include "install/install_proc.h"

#include <shlwapi.h>

#include "config/folder_checks.h"
#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/archive/archive_library.h"
#include "install/archive/carried_archives.h"
#include "install/archive/payload_extraction.h"
#include "install/fault_points.h"
#include "install/switch/folder_tree.h"

namespace install {
namespace {

// Windows reports a full volume under either of two error codes, so both are compared in their
// HRESULT form. S_OK and every other failure give false, and the caller then picks a different
// result code.
bool IsDiskFull(HRESULT failure) {
    return failure == HRESULT_FROM_WIN32(ERROR_DISK_FULL) ||
           failure == HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL);
}

}  // namespace

// Loads the library at most once between two unloads. A failure leaves the flag false, so the next
// call tries again, and sets no result code: ExtractPayload does that itself.
bool CInstallProc::EnsureArchiveLibrary() {
    if (archiveLibraryLoaded_) return true;
    const std::wstring path = SuiteArchiveLibraryPath();
    // The order matters: an empty path ends the test before the file check, and loading is tried
    // only for a file that exists.
    FW_RETURN_IF(path.empty() || !::PathFileExistsW(path.c_str()) || !LoadArchiveLibrary(path), false,
                 L"archive library %ls missing or not loadable", path.c_str());
    archiveLibraryLoaded_ = true;
    return true;
}

void CInstallProc::UnloadLibrary() {
    UnloadArchiveLibrary();
    // Without this reset a later EnsureArchiveLibrary would report a library that is no longer
    // loaded.
    archiveLibraryLoaded_ = false;
}

bool CInstallProc::ExtractPayload(bool withSource) {
    if (!EnsureArchiveLibrary()) {
        SetResult(config::kResultNoArchiveLibrary);
        return false;
    }
    const std::wstring outputFolder = ExtractionFolder();
    // ChooseUnpackFolder has not run yet on a first call, so this tests "temp_files" in the work
    // folder, the fallback that must work even if the staging folder is chosen later.
    if (!config::IsWritableFolder(outputFolder)) {
        fw::LogStep(L"extraction folder %ls not writable", outputFolder.c_str());
        SetResult(config::kResultCannotPrepare);
        return false;
    }
    // A silent run's flags are its release's: the entry thread adopted them when it read it.
    const uint32_t flags = config::Config().payloadFlags;
    // SilentInstall stores the module before it starts the thread that gets here with withSource
    // set.
    if (withSource && !payloadModule_) {
        SetResult(config::kResultSourceNotLoadable);
        return false;
    }
    return ExtractArchivesFrom(withSource ? payloadModule_ : ::GetModuleHandleW(nullptr), flags);
}

// Adds up the unpacked sizes of the archives whose bit is set and asks the engine's volume for the
// sum: two archives of 30,000,000 and 12,000,000 bytes need room for 42,000,000. One unreadable
// size makes the sum useless, so the work folder is used.
void CInstallProc::ChooseUnpackFolder(HMODULE module, uint32_t payloadFlags) {
    // Taken from the configuration because suiteFolder_ is set only by the start command in an
    // interactive run. If that command names another folder, PlaceExtractedFiles sees the
    // difference and copies.
    const std::wstring& suite = config::Config().suiteFolder;
    const StagingArea area = suite.empty() ? StagingArea() : StagingAreaFor(EngineRootOf(suite));
    UINT64 bytes = 0;
    bool sized = true;
    for (const CarriedArchive& archive : kCarriedArchives) {
        UINT64 size = 0;
        if (!(payloadFlags & archive.bit)) continue;
        if (ArchiveResourceUnpackedSize(module, L"FILE", archive.id, size))
            bytes += size;
        else
            sized = false;
    }
    const bool room = sized && !FaultAt(L"no-staging-room") && VolumeHasRoomFor(area.root, bytes);
    // TakeStagingArea comes last because it creates and empties folders, which must not happen
    // when the files won't go there.
    if (!area.Empty() && room && TakeStagingArea(area)) {
        unpackFolder_ = area.Incoming();
        fw::LogStep(L"unpacking %llu bytes straight into the staging folder %ls on the engine's volume",
                    static_cast<unsigned long long>(bytes), unpackFolder_.c_str());
        return;
    }
    // An empty unpackFolder_ is what sends ExtractionFolder() back to the work folder and makes
    // TakeWrittenFile decline files.
    unpackFolder_.clear();
    fw::LogStep(
        L"unpacking %llu bytes into the work folder: the engine's volume has no room for them (or no "
        L"staging folder); they are copied from there",
        static_cast<unsigned long long>(bytes));
}

bool CInstallProc::TakeStagingArea(const StagingArea& area) {
    // The run already holds this area, and Incoming may contain its unpacked files: going on would
    // delete them.
    if (staging_.root == area.root && stagingLock_) return true;
    FW_RETURN_IF(!CreateComplexDir(area.root), false, L"staging folder %ls cannot be made (error %lu)",
                 area.root.c_str(), ::GetLastError());
    // Held in a local until everything has worked, so each early return releases it and leaves
    // staging_ and stagingLock_ as they were.
    fw::UniqueFile lock = HoldRunLock(area.Lock());
    if (!lock || ::PathFileExistsW(area.Journal().c_str())) {
        // A switch the start could not resolve is not overwritten.
        fw::LogStep(L"staging folder %ls is in use or holds an unresolved switch", area.root.c_str());
        return false;
    }
    // Leftovers of an earlier run would mix with the new set. They are removed only under the lock
    // and with no journal present, since a journal's switch may still need them.
    DeleteFolderTree(area.Incoming(), true);
    DeleteFolderTree(area.Outgoing(), true);
    if (!CreateComplexDir(area.Incoming())) return false;
    // Set only now because CleanupWorkFolder deletes the Incoming folder of whatever area staging_
    // names.
    staging_ = area;
    stagingLock_ = std::move(lock);
    return true;
}

// The return value speaks for the last archive alone. An earlier archive's failure stays in
// resultCode_, which RunInstall checks before it places anything.
bool CInstallProc::ExtractArchivesFrom(HMODULE module, uint32_t payloadFlags) {
    switch (delta_.Load(module)) {
        case DeltaManifestRead::kRead:
            // No staging folder is chosen here: RebuildDeltaSet takes it once the installation
            // starts.
            return UnpackDeltaSteps(module);
        case DeltaManifestRead::kDamaged:
            SetResult(config::kResultExtractionFailed);
            return false;
        case DeltaManifestRead::kAbsent:
            break;
    }
    ChooseUnpackFolder(module, payloadFlags);
    const std::wstring outputFolder = ExtractionFolder();
    int last = -1;
    bool any = false;
    for (const CarriedArchive& archive : kCarriedArchives) {
        if (!(payloadFlags & archive.bit)) continue;
        any = true;
        HRESULT failure = S_OK;
        // Passing this object makes the callbacks below fill extractedFiles_, checksums_ and
        // flusher_ while the archive unpacks.
        last = ExtractArchiveResource(outputFolder, module, L"FILE", archive.id, this, &failure);
        if (last == kExtractWriteFailed && !unpackFolder_.empty()) {
            // The engine's volume filled up: nothing of the new set stays there.
            flusher_.Finish();
            fw::LogStep(L"staging failed: the engine's volume could not take the files (0x%08lX)",
                        static_cast<unsigned long>(failure));
            DeleteFolderTree(staging_.Incoming(), true);
            // A full volume is said as such; the engine folder is untouched either way.
            SetResult(IsDiskFull(failure) ? config::kResultLowDiskSpace : config::kResultNotPlaced);
        } else if (last == kExtractWriteFailed && IsDiskFull(failure)) {
            // The package is whole; the work folder's volume is what lacks room.
            fw::LogStep(L"unpacking failed: the work folder's volume is full (0x%08lX)",
                        static_cast<unsigned long>(failure));
            SetResult(config::kResultLowDiskSpace);
        } else if (last != 0) {
            // Also the way a cancelled run ends, as the abort from OnExtractItem makes the
            // extraction fail.
            SetResult(config::kResultExtractionFailed);
        }
    }
    // The staged files must be on the disk before a journal names them.
    if (!unpackFolder_.empty() && !flusher_.Finish() && resultCode_ == config::kResultOk) {
        // Finish() stands before the result code test, so it runs after a failed archive too, but
        // an earlier failure keeps its own code.
        fw::LogStep(L"staging failed: the staged files are not all on the disk");
        DeleteFolderTree(staging_.Incoming(), true);
        SetResult(config::kResultNotPlaced);
    }
    fw::LogStep(L"unpacked %u files", static_cast<unsigned>(extractedFiles_.size()));
    return any && last == 0;
}

void CInstallProc::OnExtractBegin(const wchar_t* archiveName, const wchar_t* outputFolder) {
    fw::LogStep(L"unpacking archive %ls into %ls", archiveName, outputFolder);
}

int CInstallProc::OnExtractItem(UINT32, UINT32, const wchar_t*, bool, const FILETIME*) {
    // CancelInstall sets the flag from another thread, and it is read once per item, so a cancel
    // takes effect at the next item.
    return cancel_ ? kAbortExtraction : kExtractItem;
}

void CInstallProc::OnItemExtracted(UINT32, UINT32, const wchar_t* itemPath, bool isFolder) {
    // The list runs on across archives and later tells the placement which files to switch in;
    // folders are left out.
    if (!isFolder) extractedFiles_.push_back(itemPath);
    // The answer is ignored, as the file is already written; the call only gives a hook the chance
    // to stop here. The count follows the push, so the first file is "unpacked:1".
    if (!isFolder) FaultAt(L"unpacked", static_cast<unsigned>(extractedFiles_.size()));
}

void CInstallProc::OnItemChecksum(const wchar_t* itemPath, UINT64 size, UINT32 crc, bool crcDefined) {
    // Keyed by path, so a second report for the same path replaces the first. PlanInstallSwitch
    // gets this map along with the file list.
    checksums_[itemPath] = {size, crc, crcDefined};
}

bool CInstallProc::TakeWrittenFile(HANDLE file) {
    // Only a staged file is switched in by a rename; the work folder's are copied and flushed.
    if (unpackFolder_.empty()) return false;
    // Flushing is settled by Finish(), which ExtractArchivesFrom calls after the last archive.
    flusher_.Take(file);
    return true;
}

void CInstallProc::OnExtractEnd(bool succeeded) {
    fw::LogStep(L"archive %ls", succeeded ? L"unpacked" : L"failed");
}

}  // namespace install
