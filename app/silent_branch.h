#pragma once
// The silent run (/s): pre-checks, hand-over, silent installation and its report.
#include "config/result_codes.h"
#include "framework/unique_handle.h"

namespace app {

// Returns the run's exit code. Runs on the entry thread after the start-up. ownGuard is the
// held instance guard; the hand-over releases it early so the suite's own copy can take it.
config::ResultCode RunSilentBranch(fw::UniqueHandleNull& ownGuard);

// The silent pre-checks, in order, the first failing one deciding: kResultSuiteInstallerRunning,
// kResultDatabaseNewer, kResultOldWindows, kResultSuiteFolderNotWritable, kResultNotLocalDisk,
// kResultLowDiskSpace; kResultOk when the run may go on. Writes nothing that stays (the write
// test's probe file is deleted again).
config::ResultCode RunSilentPreChecks();

}  // namespace app
