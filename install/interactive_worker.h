#pragma once
// The interactive run's process-wide installation worker.
#include "install/install_proc.h"

namespace install {

// Creates the worker and starts its thread on first use; false when it cannot (the caller
// then ends the process with kResultNoWorker). Entry thread.
bool StartInteractiveWorker();
// The worker made by StartInteractiveWorker; null before.
CInstallProc* InteractiveWorker();
// Teardown: ends the thread (bounded wait) and cleans the work folder.
void StopInteractiveWorker();
// The same for any worker: cancels, ends its thread waiting up to timeoutMs, then unloads the
// archive library and deletes the work folder. A thread that has not ended by then may still
// use both: they stay, the folder is scheduled for deletion at the next restart, and the
// result is false.
bool StopWorker(CInstallProc& worker, DWORD timeoutMs);

}  // namespace install
