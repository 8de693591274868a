#include "install/install_proc.h"

#include <process.h>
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
#include "install/progress.h"
#include "install/script/shell.h"
#include "install/suite_control/process_lookup.h"
#include "install/suite_control/setup_marker.h"
#include "install/suite_control/suite_services.h"
#include "install/switch/engine_files.h"
#include "install/switch/folder_tree.h"
#include "install/switch/switch_plans.h"
#include "install/switch/switch_run.h"
#include "install/work_folder.h"
#include "resources/resource_ids.h"

namespace install {
namespace {

void FreeStartCommand(wchar_t* buffer) {
    if (buffer) ::HeapFree(::GetProcessHeap(), 0, buffer);
}

std::wstring WithoutTrailingSlash(std::wstring folder) {
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

}  // namespace

CInstallProc::CInstallProc() {
    const WorkFolderChoice choice = ChooseWorkFolder();
    workFolder_ = choice.folder;
    resultCode_ = choice.code;
    // Tells a later run's clean-up that this folder is in use.
    if (!workFolder_.empty()) workLock_ = HoldRunLock(workFolder_ + L"run.lock");
}

CInstallProc::~CInstallProc() {
    StopThread(INFINITE);
    // The thread ended with the command still queued: nobody else will free it.
    FreeStartCommand(postedStart_.exchange(nullptr));
}

void CInstallProc::SetResult(int code) {
    fw::LogStep(L"worker result %d", code);
    resultCode_ = code;
}

// --- Commands ---------------------------------------------------------------------------------

bool CInstallProc::StartInstall(HWND notifyWindow, const wchar_t* suiteFolder) {
    ::InterlockedExchange(&cancel_, 0);
    if (!suiteFolder || !*suiteFolder) return false;
    auto* buffer =
        static_cast<wchar_t*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, kStartCommandBytes));
    if (!buffer) return false;
    ::lstrcpynW(buffer, suiteFolder, kStartCommandBytes / sizeof(wchar_t));
    wchar_t* none = nullptr;
    if (!postedStart_.compare_exchange_strong(none, buffer)) {
        fw::LogStep(L"start command refused: the previous one is not handled yet");
        FreeStartCommand(buffer);
        return false;
    }
    notifyWindow_ = notifyWindow;
    HWND worker = Window();
    if (!worker || !::PostMessageW(worker, WM_COMMAND, ID_INSTALL_START, reinterpret_cast<LPARAM>(buffer))) {
        FreeStartCommand(postedStart_.exchange(nullptr));
        return false;
    }
    return true;
}

void CInstallProc::CancelInstall() { ::InterlockedExchange(&cancel_, 1); }

bool CInstallProc::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_CREATE) {
        // Unpacking right away: a user who confirms late finds the files ready.
        if (resultCode_ == 0) ExtractPayload(false);
        result = 0;
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == ID_INSTALL_START && lParam) {
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        wchar_t* posted = buffer;
        postedStart_.compare_exchange_strong(posted, nullptr);  // from here on the buffer is ours
        suiteFolder_ = buffer;
        FreeStartCommand(buffer);
        RunInstall();
        result = 0;
        return true;
    }
    return false;
}

void CInstallProc::OnThreadExit() { UnloadLibrary(); }

// --- Unpacking --------------------------------------------------------------------------------

bool CInstallProc::EnsureArchiveLibrary() {
    if (archiveLibraryLoaded_) return true;
    const std::wstring path = SuiteArchiveLibraryPath();
    FW_RETURN_IF(path.empty() || !::PathFileExistsW(path.c_str()) || !LoadArchiveLibrary(path), false,
                 L"archive library %ls missing or not loadable", path.c_str());
    archiveLibraryLoaded_ = true;
    return true;
}

void CInstallProc::UnloadLibrary() {
    UnloadArchiveLibrary();
    archiveLibraryLoaded_ = false;
}

bool CInstallProc::ExtractPayload(bool withSource) {
    if (!EnsureArchiveLibrary()) {
        SetResult(config::kResultNoArchiveLibrary);
        return false;
    }
    const std::wstring outputFolder = ExtractionFolder();
    if (!config::IsWritableFolder(outputFolder)) {
        fw::LogStep(L"extraction folder %ls not writable", outputFolder.c_str());
        SetResult(config::kResultCannotPrepare);
        return false;
    }
    // A silent run's flags are its release's: the entry thread adopted them when it read it.
    const uint32_t flags = config::Config().payloadFlags;
    if (withSource && !payloadModule_) {
        SetResult(config::kResultSourceNotLoadable);
        return false;
    }
    return ExtractArchivesFrom(withSource ? payloadModule_ : ::GetModuleHandleW(nullptr), flags);
}

void CInstallProc::ChooseUnpackFolder(HMODULE module, uint32_t payloadFlags) {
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
    if (!area.Empty() && sized && VolumeHasRoomFor(area.root, bytes) && TakeStagingArea(area)) {
        unpackFolder_ = area.Incoming();
        fw::LogStep(L"unpacking %llu bytes straight into the staging folder %ls on the engine's volume",
                    static_cast<unsigned long long>(bytes), unpackFolder_.c_str());
        return;
    }
    unpackFolder_.clear();
    fw::LogStep(
        L"unpacking %llu bytes into the work folder: the engine's volume has no room for them (or no "
        L"staging folder); they are copied from there",
        static_cast<unsigned long long>(bytes));
}

bool CInstallProc::TakeStagingArea(const StagingArea& area) {
    if (staging_.root == area.root && stagingLock_) return true;
    FW_RETURN_IF(!CreateComplexDir(area.root), false, L"staging folder %ls cannot be made (error %lu)",
                 area.root.c_str(), ::GetLastError());
    fw::UniqueFile lock = HoldRunLock(area.Lock());
    if (!lock || ::PathFileExistsW(area.Journal().c_str())) {
        // A switch the start could not resolve is not overwritten.
        fw::LogStep(L"staging folder %ls is in use or holds an unresolved switch", area.root.c_str());
        return false;
    }
    DeleteFolderTree(area.Incoming(), true);
    DeleteFolderTree(area.Outgoing(), true);
    if (!CreateComplexDir(area.Incoming())) return false;
    staging_ = area;
    stagingLock_ = std::move(lock);
    return true;
}

bool CInstallProc::ExtractArchivesFrom(HMODULE module, uint32_t payloadFlags) {
    switch (delta_.Load(module)) {
        case DeltaManifestRead::kRead:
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
        last = ExtractArchiveResource(outputFolder, module, L"FILE", archive.id, this, &failure);
        if (last == kExtractWriteFailed && !unpackFolder_.empty()) {
            // The engine's volume filled up: nothing of the new set stays there.
            flusher_.Finish();
            fw::LogStep(L"staging failed: the engine's volume could not take the files (0x%08lX)",
                        static_cast<unsigned long>(failure));
            DeleteFolderTree(staging_.Incoming(), true);
            SetResult(config::kResultNotPlaced);
        } else if (last != 0) {
            SetResult(config::kResultExtractionFailed);
        }
    }
    // The staged files must be on the disk before a journal names them.
    if (!unpackFolder_.empty() && !flusher_.Finish() && resultCode_ == 0) {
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
    return cancel_ ? kAbortExtraction : kExtractItem;
}

void CInstallProc::OnItemExtracted(UINT32, UINT32, const wchar_t* itemPath, bool isFolder) {
    if (!isFolder) extractedFiles_.push_back(itemPath);
    if (!isFolder) FaultAt(L"unpacked", static_cast<unsigned>(extractedFiles_.size()));
}

void CInstallProc::OnItemChecksum(const wchar_t* itemPath, UINT64 size, UINT32 crc, bool crcDefined) {
    checksums_[itemPath] = {size, crc, crcDefined};
}

bool CInstallProc::TakeWrittenFile(HANDLE file) {
    // Only a staged file is switched in by a rename; the work folder's are copied and flushed.
    if (unpackFolder_.empty()) return false;
    flusher_.Take(file);
    return true;
}

void CInstallProc::OnExtractEnd(bool succeeded) {
    fw::LogStep(L"archive %ls", succeeded ? L"unpacked" : L"failed");
}

// --- Installing -------------------------------------------------------------------------------

bool CInstallProc::RunInstall() {
    if (resultCode_ != 0) {
        // A failed or partial unpacking must not leave old and new signature files mixed:
        // the suite is left exactly as it was.
        fw::LogStep(L"nothing placed: the unpacking ended with %d", resultCode_);
        PostProgress(notifyWindow_, 90);
        PostProgress(notifyWindow_, 100);
        return false;
    }
    if (delta_.Loaded() && !RebuildDeltaSet()) {
        PostProgress(notifyWindow_, 90);
        PostProgress(notifyWindow_, 100);
        return resultCode_ == 0;
    }
    CShell(suiteFolder_).RunScript(L"FILE", IDR_ACTIONS);  // best effort by design
    PlaceExtractedFiles();
    PostProgress(notifyWindow_, 90);
    StartServicesAfterSwitch();
    if (notifyWindow_) PostProgress(notifyWindow_, 100);
    fw::LogStep(L"installation ended with %d", resultCode_);
    return resultCode_ == 0;
}

void CInstallProc::StartServicesAfterSwitch() {
    if (resultCode_ != 0) return;
    SetEngineSwitches(config::Config().payloadFlags);
    RestartActiveDefense(suiteFolder_);
    WaitForActiveDefense();
}

void CInstallProc::PlaceExtractedFiles() {
    const StagingArea area = StagingAreaFor(EngineRootOf(suiteFolder_));
    if (area.Empty()) {
        fw::LogStep(L"no staging folder fits beside %ls", EngineRootOf(suiteFolder_).c_str());
        SetResult(config::kResultNotPlaced);
        return;
    }
    if (ExtractionFolder() != area.Incoming()) {
        if (!TakeStagingArea(area) || !CopyIntoStaging(ExtractionFolder(), extractedFiles_, area)) {
            if (staging_.root == area.root) DeleteFolderTree(area.Incoming(), true);
            SetResult(config::kResultNotPlaced);
            return;
        }
    }
    SwapJournal journal;
    const int planned = PlanInstallSwitch(area, extractedFiles_, checksums_, journal);
    if (planned != 0) {
        SetResult(planned);
        DeleteFolderTree(area.Incoming(), true);
        return;
    }
    SwitchSet(area, journal);
}

void CInstallProc::SwitchSet(const StagingArea& area, const SwapJournal& journal) {
    const SwitchRunResult result =
        RunSetSwitch(area, journal, config::Config().payloadFlags, [this](size_t i, size_t count) {
            if (notifyWindow_) PostProgress(notifyWindow_, static_cast<int>(90u * i / count));
        });
    if (result != SwitchRunResult::kSwitched) SetResult(config::kResultNotPlaced);
}

bool CInstallProc::RunRollback() {
    const StagingArea area = StagingAreaFor(EngineRootOf(suiteFolder_));
    SwapJournal journal;
    const int planned = PlanRollbackSwitch(area, journal);
    if (planned != 0) {
        SetResult(planned);
        return false;
    }
    stagingLock_ = HoldRunLock(area.Lock());
    if (!stagingLock_) {
        fw::LogStep(L"rollback: the staging folder %ls is in use by another run", area.root.c_str());
        SetResult(config::kResultNotPlaced);
        return false;
    }
    staging_ = area;
    CShell(suiteFolder_).RunScript(L"FILE", IDR_ACTIONS);
    SwitchSet(area, journal);
    StartServicesAfterSwitch();
    fw::LogStep(L"rollback ended with %d", resultCode_);
    return resultCode_ == 0;
}

void CInstallProc::WaitForActiveDefense() {
    // At most five seconds after the first, one step per second.
    int progress = 95;
    PostProgress(notifyWindow_, progress);
    ::Sleep(1000);
    while (progress < 100) {
        if (IsProcessRunning(kActiveDefenseImage)) {
            fw::LogStep(L"active defense is back");
            return;
        }
        PostProgress(notifyWindow_, ++progress);
        ::Sleep(1000);
    }
    fw::LogStep(L"active defense not seen running");
}

// --- Silent run -------------------------------------------------------------------------------

bool CInstallProc::SilentInstall(HMODULE payloadModule, ISilentNotifier& notifier) {
    suiteFolder_ = config::Config().suiteFolder;
    if (suiteFolder_.empty()) return false;
    payloadModule_ = payloadModule;

    if (!notifier.Create()) {
        fw::LogStep(L"silent notifier cannot be created");
        SetResult(config::kResultCannotPrepare);
        return false;
    }
    notifier_ = &notifier;
    loopThreadId_ = ::GetCurrentThreadId();
    fw::UniqueHandleNull thread(reinterpret_cast<HANDLE>(
        ::_beginthreadex(nullptr, 0, &CInstallProc::SilentThread, this, 0, nullptr)));
    if (!thread) {
        fw::LogStep(L"silent installation thread cannot be started");
        SetResult(config::kResultCannotPrepare);
        return false;
    }
    notifier.RunLoop();
    // The thread uses this object until it returns, and the object lives on the caller's
    // stack: it may not go before the thread has. Normally the thread ended five seconds ago.
    if (::WaitForSingleObject(thread.get(), 0) == WAIT_TIMEOUT) {
        fw::LogStep(L"silent installation thread still running after the notifier ended: waiting for it");
        ::WaitForSingleObject(thread.get(), INFINITE);
    }
    return resultCode_ == 0;
}

unsigned __stdcall CInstallProc::SilentThread(void* param) {
    auto* self = static_cast<CInstallProc*>(param);
    ::CoInitialize(nullptr);
    self->ExtractPayload(true);
    self->RunInstall();
    if (!::PostMessageW(self->notifier_->Window(), WM_INSTALL_DONE, 0, 0)) {
        // The notifier's window is gone: its loop must still end, or the run never does.
        fw::LogStep(L"notifier window gone (error %lu): ending its loop", ::GetLastError());
        ::PostThreadMessageW(self->loopThreadId_, WM_QUIT, 0, 0);
    }
    ::CoUninitialize();
    return 0;
}

bool CInstallProc::ExtractInstallerPackage(std::wstring& path) {
    // The suite folder is what the package is meant for; the run has not set it yet.
    if (suiteFolder_.empty()) suiteFolder_ = config::Config().suiteFolder;
    const std::wstring folder = WithoutTrailingSlash(suiteFolder_) + L"\\installer.exe";
    if (suiteFolder_.empty() || !EnsureArchiveLibrary() || !CreateComplexDir(folder)) return false;
    HRESULT failure = S_OK;
    const int unpacked = ExtractArchiveResource(folder, ::GetModuleHandleW(nullptr), L"FILE",
                                                IDR_HANDOVER_ARCHIVE, nullptr, &failure);
    FW_RETURN_IF(unpacked != 0, false, L"installer package not unpacked into %ls (0x%08lX)", folder.c_str(),
                 static_cast<unsigned long>(failure));
    path = folder;
    return true;
}

void CInstallProc::CleanupWorkFolder() {
    if (!staging_.Empty() && !::PathFileExistsW(staging_.Journal().c_str())) {
        // Staged but never switched in (the user did not install, or the run failed).
        if (::PathIsDirectoryW(staging_.Incoming().c_str())) DeleteFolderTree(staging_.Incoming(), true);
        stagingLock_.reset();
        ::DeleteFileW(staging_.Lock().c_str());
        ::RemoveDirectoryW(staging_.root.c_str());  // stays when it keeps a previous set
    }
    if (workFolder_.empty()) return;
    UnloadLibrary();
    workLock_.reset();
    const bool gone = DeleteFolderTree(workFolder_, true);
    fw::LogStep(L"work folder %ls %ls", workFolder_.c_str(),
                gone ? L"deleted" : L"deleted at the next restart");
}

}  // namespace install
