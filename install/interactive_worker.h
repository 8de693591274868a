#pragma once
// The interactive run's process-wide installation worker.
namespace install {

// Creates the worker and starts its thread on first use; false when it cannot (the caller
// then ends the process with 333).
bool StartInteractiveWorker();
// Teardown: stops the thread (no time limit) and cleans the work folder.
void StopInteractiveWorker();

}  // namespace install
