#include "install/interactive_worker.h"

#include "framework/run_log.h"
#include "install/switch/folder_tree.h"

namespace install {
namespace {

// Long enough for an unpacking that was cancelled to reach its next item and for a placement
// to finish; a thread still busy after this is left to the process exit, with the archive
// library it may be inside and the work folder it may be writing to.
constexpr DWORD kStopWaitMs = 120000;

CInstallProc* g_worker = nullptr;  // lives until the process ends

}  // namespace

bool StartInteractiveWorker() {
    if (g_worker) return true;
    auto* worker = new (std::nothrow) CInstallProc();
    if (!worker) return false;
    if (!worker->StartThread()) {
        delete worker;
        return false;
    }
    g_worker = worker;
    fw::LogStep(L"installation worker started (code %d)", worker->ResultCode());
    return true;
}

CInstallProc* InteractiveWorker() { return g_worker; }

void StopInteractiveWorker() {
    if (g_worker) StopWorker(*g_worker, kStopWaitMs);
}

bool StopWorker(CInstallProc& worker, DWORD timeoutMs) {
    worker.CancelInstall();
    if (!worker.StopThread(timeoutMs)) {
        const bool scheduled = ScheduleFolderTreeDeletion(worker.WorkFolder());
        fw::LogStep(
            L"installation worker still running after %lu ms: archive library kept, work folder %ls "
            L"left (%ls)",
            timeoutMs, worker.WorkFolder().c_str(),
            scheduled ? L"deleted at the next restart" : L"not all of it scheduled for the next restart");
        return false;
    }
    worker.CleanupWorkFolder();
    return true;
}

}  // namespace install
