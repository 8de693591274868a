#include "install/install_proc.h"

#include <process.h>
#include <shlwapi.h>

#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/pumping_wait.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/archive/payload_extraction.h"
#include "install/delta/delta_manifest.h"
#include "install/progress.h"
#include "install/release_check.h"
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

}  // namespace

CInstallProc::CInstallProc() {
    const WorkFolderChoice choice = ChooseWorkFolder();
    workFolder_ = choice.folder;
    resultCode_ = choice.code;
    // Tells a later run's clean-up that this folder is in use.
    if (!workFolder_.empty()) workLock_ = HoldRunLock(workFolder_ + L"run.lock");
    currentChecked_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

CInstallProc::~CInstallProc() {
    StopThread(INFINITE);
    // The thread ended with the command still queued: nobody else will free it.
    FreeStartCommand(postedStart_.exchange(nullptr));
}

void CInstallProc::SetResult(config::ResultCode code) {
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

bool CInstallProc::WaitForCurrentCheck(DWORD timeoutMs) {
    if (currentChecked_ &&
        fw::WaitPumpingMessages(currentChecked_.get(), timeoutMs) != fw::PumpedWait::kSignalled)
        fw::LogStep(L"the already-current check did not end within %lu ms", timeoutMs);
    return foundCurrent_;
}

void CInstallProc::CancelInstall() { ::InterlockedExchange(&cancel_, 1); }

bool CInstallProc::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_CREATE) {
        // The check a silent run makes, before anything is unpacked or touched (the archive
        // library is loaded for it and unloaded again); then unpacking right away: a user who
        // confirms late finds the files ready.
        // A program that carries no databases (the unpacked base build) has nothing to compare:
        // it is never taken for an installed release.
        const HMODULE self = ::GetModuleHandleW(nullptr);
        DeltaManifest delta;
        const bool carries =
            config::Config().payloadFlags != 0 || ReadDeltaManifest(self, delta) == DeltaManifestRead::kRead;
        if (resultCode_ == config::kResultOk && carries)
            foundCurrent_ =
                IsReleaseCurrent(self, config::Config().payloadFlags, config::Config().suiteFolder);
        if (currentChecked_) ::SetEvent(currentChecked_.get());
        if (resultCode_ == config::kResultOk && !foundCurrent_) ExtractPayload(false);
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

// --- Installing -------------------------------------------------------------------------------

bool CInstallProc::RunInstall() {
    if (foundCurrent_) {
        fw::LogStep(L"already current: nothing to change");
        PostProgress(notifyWindow_, 90);
        PostProgress(notifyWindow_, 100);
        return true;
    }
    if (resultCode_ != config::kResultOk) {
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
    EnableEnginesAndRestartDefense();
    if (notifyWindow_) PostProgress(notifyWindow_, 100);
    fw::LogStep(L"installation ended with %d", resultCode_);
    return resultCode_ == config::kResultOk;
}

void CInstallProc::EnableEnginesAndRestartDefense() {
    if (resultCode_ != config::kResultOk) return;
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
    const config::ResultCode planned = PlanInstallSwitch(area, extractedFiles_, checksums_, journal);
    if (planned != config::kResultOk) {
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
    const config::ResultCode planned = PlanRollbackSwitch(area, journal);
    if (planned != config::kResultOk) {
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
    EnableEnginesAndRestartDefense();
    fw::LogStep(L"rollback ended with %d", resultCode_);
    return resultCode_ == config::kResultOk;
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
    return resultCode_ == config::kResultOk;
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
