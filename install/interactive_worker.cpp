#include "install/interactive_worker.h"

#include "framework/run_log.h"

namespace install {
namespace {

// Long enough for an unpacking that was cancelled to reach its next item and for a placement
// to finish; a thread still busy after this is left to the process exit.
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
    if (!g_worker) return;
    g_worker->CancelInstall();
    if (!g_worker->StopThread(kStopWaitMs)) fw::LogStep(L"installation worker did not end in time");
    g_worker->CleanupWorkFolder();
}

}  // namespace install
