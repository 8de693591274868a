#include "app/silent_branch.h"

#include "app/exit_codes.h"
#include "config/installer_config.h"
#include "framework/run_log.h"

namespace app {

int RunSilentBranch() {
    if (!config::Config().suiteInstalled) {
        fw::LogStep(L"silent: suite not installed");
        return kExitSuiteNotInstalled;
    }
    fw::LogStep(L"silent: installation worker not built yet");
    return kExitCannotPrepare;
}

}  // namespace app
