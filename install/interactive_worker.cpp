#include "install/interactive_worker.h"

#include "framework/run_log.h"

namespace install {

bool StartInteractiveWorker() {
    fw::LogStep(L"installation worker: not built yet");
    return true;
}

void StopInteractiveWorker() {}

}  // namespace install
