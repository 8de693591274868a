/*
 * Ends a successful update: it sends the report if asked, gives the suite time to appear, then
 * starts its main program. The outcome of the wait does not matter to the start, which follows
 * whether the mutex was found, the wait was skipped or the tries ran out.
 */
#include "windows/finish_update.h"

#include <shlwapi.h>

#include "config/installer_config.h"
#include "framework/pumping_wait.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/switch/engine_files.h"
#include "report/report.h"
#include "system/launch.h"

namespace windows {
namespace {

constexpr wchar_t kSuiteRunningMutex[] = L"Global\\0FB40CC1-AFF9-441d-8D9B-9F285AD8F637__";
constexpr int kSuiteWaitTries = 10;
constexpr DWORD kSuiteWaitStepMs = 1000;

void WaitForSuiteToRun(HANDLE skipWait) {
    for (int attempt = 0; attempt < kSuiteWaitTries; ++attempt) {
        // The mutex is opened only to learn whether it exists; the temporary handle is not kept.
        if (fw::UniqueHandleNull(::OpenMutexW(MUTEX_MODIFY_STATE, FALSE, kSuiteRunningMutex))) return;
        const DWORD error = ::GetLastError();
        // Being denied access also proves that the mutex exists, so the suite counts as running.
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) return;
        // The thread's windows keep painting and answering while the suite starts.
        const fw::PumpedWait waited = fw::WaitPumpingMessages(skipWait, kSuiteWaitStepMs);
        if (waited == fw::PumpedWait::kSignalled) {
            fw::LogStep(L"finish: the wait for the suite is skipped");
            return;
        }
        // A quit message ends the wait early, through the same log line as running out of tries.
        if (waited == fw::PumpedWait::kQuit) break;
    }
    fw::LogStep(L"finish: the suite's mutex did not appear");
}

}  // namespace

void FinishUpdate(HANDLE skipWait, bool sendReport) {
    if (sendReport) report::SendResultReport(config::kResultOk, true);
    if (config::Config().showSuite) {
        WaitForSuiteToRun(skipWait);
        // The new program file is not in place before the restart, so nothing is started now.
        if (install::MainProgramReplaced()) {
            fw::LogStep(L"finish: main program swapped at the next restart, not started");
        } else {
            wchar_t program[MAX_PATH] = {};
            // PathCombineW returns null when the joined path does not fit MAX_PATH; nothing is
            // started then.
            if (::PathCombineW(program, config::Config().suiteFolder.c_str(), L"VaRazaVadi.exe")) {
                fw::LogStep(L"finish: starting %ls", program);
                sys::ShellLaunch(nullptr, L"open", program, nullptr, nullptr, SW_SHOW,
                                 report::ShowDamagedFilesPrompt);
            }
        }
    }
}

}  // namespace windows
