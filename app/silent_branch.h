#pragma once
// The silent run (/s): pre-checks, hand-over, silent installation and its report.
namespace app {

// Returns the run's exit code. Runs on the entry thread after the start-up.
int RunSilentBranch();

}  // namespace app
