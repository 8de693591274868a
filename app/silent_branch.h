#pragma once
// The silent run (/s): pre-checks, hand-over, silent installation and its report.
#include "framework/unique_handle.h"

namespace app {

// Returns the run's exit code. Runs on the entry thread after the start-up. ownGuard is the
// held instance guard; the hand-over releases it early so the suite's own copy can take it.
int RunSilentBranch(fw::UniqueHandleNull& ownGuard);

}  // namespace app
