#pragma once
// The installation worker: one run that unpacks the embedded signature archives into a
// private work folder, runs the action script, places the files below the suite's engine
// folder, switches the engines on and restarts the active-defense service.
//
// Interactive: the process-wide worker (install/interactive_worker.h) runs on its own thread
// with a message-only window; it unpacks as soon as the thread starts and installs when the
// main window posts the start command (StartInstall). Progress goes to that window as
// WM_COMMAND ID_INSTALL_PROGRESS; the window reads ResultCode() once it has seen 100.
// Silent: the entry thread builds its own worker and calls SilentInstall.
// install_proc.cpp holds the commands, the installation and the silent run;
// install_proc_unpack.cpp the unpacking and the extraction callbacks.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/result_codes.h"
#include "framework/unique_handle.h"
#include "framework/worker_thread.h"
#include "install/archive/extract_callback.h"
#include "install/delta/delta_release.h"
#include "install/silent_notifier_link.h"
#include "install/switch/staged_flush.h"
#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"
#include "install/switch/switch_plans.h"

namespace install {

class CInstallProc : public fw::CSomWorkerThread<CInstallProc>, public IExtractCallback {
public:
    // Chooses the work folder; ResultCode() then holds the folder check's code (kResultOk,
    // kResultBadFolderPath, kResultCannotPrepare, kResultLowDiskSpace or kResultNotLocalDisk).
    CInstallProc();
    ~CInstallProc() override;

    // Posts the start command with suiteFolder to the worker window. False for an empty
    // folder, when the worker has no window, or while an earlier start command is still
    // queued. Any thread.
    bool StartInstall(HWND notifyWindow, const wchar_t* suiteFolder);
    // Makes the unpacking stop at the next archive item (with kResultExtractionFailed). Any
    // thread.
    void CancelInstall();

    // The silent run on the calling thread: unpacks the archives of payloadModule (the release
    // the caller opened and checked, CPayloadSource; loaded until this returns) and installs
    // on a helper thread while notifier's loop runs here. True when the result code is kResultOk.
    bool SilentInstall(HMODULE payloadModule, ISilentNotifier& notifier);

    // Unpacks resource FILE 507 into "<suite folder>\installer.exe" for the suite's own copy
    // of the installer; true with that folder in path when it worked.
    bool ExtractInstallerPackage(std::wstring& path);

    // Unloads the archive library and deletes the work folder; what cannot be deleted now is
    // deleted at the next restart.
    void CleanupWorkFolder();

    // Read only after the run (progress 100 seen, or SilentInstall returned).
    config::ResultCode ResultCode() const { return resultCode_; }
    // With kResultOk: the release was found installed already, before anything of the suite
    // was touched, and nothing changed.
    bool FoundCurrent() const { return foundCurrent_; }
    // Interactive: waits up to timeoutMs (dispatching the calling thread's messages) for the
    // worker's "already current" check, made before it unpacks; true when the release is
    // installed already. Any thread but the worker's.
    bool WaitForCurrentCheck(DWORD timeoutMs);
    const std::wstring& WorkFolder() const { return workFolder_; }
    // Where the payload is (or will be) unpacked: the staging folder beside the engine root,
    // or "temp_files" in the work folder when the engine's volume has no room.
    std::wstring ExtractionFolder() const {
        return unpackFolder_.empty() ? workFolder_ + L"temp_files" : unpackFolder_;
    }
    const std::vector<std::wstring>& ExtractedFiles() const { return extractedFiles_; }
    // The delta release this run installs (Loaded() false for a full release).
    const CDeltaRelease& Delta() const { return delta_; }

    // The steps, for the thread that runs the installation. ExtractPayload unpacks every
    // carried archive (the configuration's payload flags) from the program (or, withSource,
    // from the silent run's payload module); true when the last archive unpacked whole.
    // RunInstall places and switches; true when the result code is kResultOk.
    bool ExtractPayload(bool withSource);
    // The archives of payloadFlags from module's resources into the extraction folder, with
    // the archive library already loaded (part of ExtractPayload).
    bool ExtractArchivesFrom(HMODULE module, uint32_t payloadFlags);
    bool RunInstall();
    // Swaps the previous set back in, with the suite's programs, marker, engine switches and
    // active defense handled as an installation handles them; true when the result code is
    // kResultOk (kResultNoPreviousSet without a previous set, kResultNotPlaced when it could
    // not be placed).
    bool RunRollback();
    void SetSuiteFolder(const std::wstring& folder) { suiteFolder_ = folder; }
    void SetNotifyWindow(HWND window) { notifyWindow_ = window; }

    // CSomWorkerThread
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override;
    void OnThreadExit() override;

    // IExtractCallback
    void OnExtractBegin(const wchar_t* archiveName, const wchar_t* outputFolder) override;
    int OnExtractItem(UINT32 index, UINT32 itemCount, const wchar_t* itemPath, bool isFolder,
                      const FILETIME* time) override;
    void OnItemExtracted(UINT32 index, UINT32 itemCount, const wchar_t* itemPath, bool isFolder) override;
    void OnItemChecksum(const wchar_t* itemPath, UINT64 size, UINT32 crc, bool crcDefined) override;
    bool TakeWrittenFile(HANDLE file) override;
    void OnExtractEnd(bool succeeded) override;

private:
    void SetResult(config::ResultCode code);
    bool EnsureArchiveLibrary();
    void PlaceExtractedFiles();
    bool UnpackDeltaSteps(HMODULE module);
    bool RebuildDeltaSet();
    void ChooseUnpackFolder(HMODULE module, uint32_t payloadFlags);
    bool TakeStagingArea(const StagingArea& area);
    void SwitchSet(const StagingArea& area, const SwapJournal& journal);
    // Only after a switch that went well: the engine switches (SetEngineSwitches), then the
    // active-defense restart and the wait for it.
    void EnableEnginesAndRestartDefense();
    void WaitForActiveDefense();
    void UnloadLibrary();
    static unsigned __stdcall SilentThread(void* param);

    std::vector<std::wstring> extractedFiles_;
    std::map<std::wstring, ItemChecksum> checksums_;
    CDeltaRelease delta_;  // loaded when the release is a delta
    std::wstring unpackFolder_;
    CStagedFileFlusher flusher_;  // the files unpacked into the staging folder
    StagingArea staging_;         // set while the run unpacks into or switches from it
    fw::UniqueFile stagingLock_;
    fw::UniqueFile workLock_;
    bool archiveLibraryLoaded_ = false;
    HWND notifyWindow_ = nullptr;
    std::wstring workFolder_;
    std::wstring suiteFolder_;
    HMODULE payloadModule_ = nullptr;  // the silent run's release, owned by the caller
    config::ResultCode resultCode_ = config::kResultOk;
    std::atomic<bool> foundCurrent_{false};
    fw::UniqueHandleNull currentChecked_;  // set once the interactive check is made
    ISilentNotifier* notifier_ = nullptr;
    DWORD loopThreadId_ = 0;  // the thread that runs the notifier's loop
    volatile LONG cancel_ = 0;
    // The start command's buffer from its post until the worker thread takes it; freed with
    // the worker when the thread ended first.
    std::atomic<wchar_t*> postedStart_{nullptr};
};

}  // namespace install
