#pragma once
// The silent run (/s): pre-checks, hand-over, silent installation and its report.
#include "framework/unique_handle.h"
#include "install/archive/payload_source.h"

namespace app {

// Returns the run's exit code. Runs on the entry thread after the start-up. ownGuard is the
// held instance guard; the hand-over releases it early so the suite's own copy can take it.
// The release named by /src decides everything about the databases: it is opened and its
// signature checked before the pre-checks, and the configuration adopts its values (until
// then it describes no release). current is set when that release was already installed:
// the run then changed nothing and ends with 0.
int RunSilentBranch(fw::UniqueHandleNull& ownGuard, bool& current);

// The silent pre-checks, in order, the first failing one deciding: 120, 115, 107, 109, 112,
// 111; 0 when the run may go on. Writes nothing that stays (the write test's probe file is
// deleted again).
int RunSilentPreChecks();

// Opens the release named by /src into release (its signature checked) and makes the
// configuration adopt its values; 0, or the code that ends the run (123, 122).
int ReadRelease(install::CPayloadSource& release);

}  // namespace app
