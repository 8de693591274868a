/*
 * Runs a rollback without any window, as a straight sequence whose result code goes back to the
 * session: suite check, worker creation, rollback, clean-up.
 */
#include "app/rollback_branch.h"

#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/install_proc.h"

namespace app {

config::ResultCode RunRollbackBranch() {
    if (!config::Config().suiteInstalled) {
        fw::LogStep(L"rollback: suite not installed: exit %d", config::kResultSuiteNotInstalled);
        return config::kResultSuiteNotInstalled;
    }
    install::CInstallProc worker;  // its work folder only serves the action script's helpers
    // The constructor reports its failure through ResultCode, so this test has to come before the
    // worker is used.
    if (worker.ResultCode() != config::kResultOk) {
        fw::LogStep(L"rollback: no work folder: exit %d", worker.ResultCode());
        return worker.ResultCode();
    }
    worker.SetSuiteFolder(config::Config().suiteFolder);
    worker.RunRollback();
    // Runs whether or not the rollback succeeded.
    worker.CleanupWorkFolder();
    const config::ResultCode result = worker.ResultCode();
    fw::LogStep(L"rollback: exit %d", result);
    return result;
}

}  // namespace app
