#pragma once
// The interactive run's process-wide installation worker.
#include "install/install_proc.h"

namespace install {

// Creates the worker and starts its thread on first use; false when it cannot (the caller
// then ends the process with 333). Entry thread.
bool StartInteractiveWorker();
// The worker made by StartInteractiveWorker; null before.
CInstallProc* InteractiveWorker();
// Teardown: ends the thread (bounded wait) and cleans the work folder.
void StopInteractiveWorker();

}  // namespace install
