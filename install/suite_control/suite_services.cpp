/*
 * Replaces the active-defense service with a freshly installed one, in a fixed order. The old
 * suite service and its process go first, then the active-defense process is asked to stop and, if
 * it stays, terminated, and only after that does its installer run. The steps up to there are best
 * effort and their results are not looked at. An installer that does not start or end in time
 * gives false; otherwise the result is that of the service start.
 */
#include "install/suite_control/suite_services.h"

#include <vector>

#include "config/installer_config.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/suite_control/process_lookup.h"
#include "install/suite_control/service_control.h"
#include "install/suite_control/tray_requests.h"
#include "system/launch.h"
#include "system/self_protection.h"

namespace install {
namespace {

constexpr wchar_t kSuiteService[] = L"KvService";
constexpr wchar_t kSuiteServiceImage[] = L"KvService.exe";
constexpr wchar_t kActiveDefenseInstaller[] = L"\\safemon\\DiDaviruRoruvor.exe";
constexpr int kStopRequestPolls = 6;
constexpr int kTerminatedPolls = 5;

void TerminateIfRunning(const wchar_t* imageName) {
    DWORD id = 0;
    if (!FindProcessId(imageName, id)) return;
    bool done = TerminateProcessById(id);
    fw::LogStep(L"terminate %ls (%lu): %ls", imageName, id, done ? L"done" : L"failed");
}

// Runs the active-defense installer hidden and waits for it, bounded. True when it ended.
bool RunActiveDefenseInstaller(const std::wstring& suiteFolder) {
    std::wstring folder = suiteFolder;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    const std::wstring program = folder + kActiveDefenseInstaller;
    const std::wstring commandLine = L"\"" + program + L"\" /install";
    // The launch takes a writable buffer, so the command line is copied together with its
    // terminator.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');

    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    fw::UniqueProcessInformation started;
    if (!sys::CreateLaunch(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, started.put())) {
        fw::LogStep(L"active-defense installer %ls not started (%lu)", commandLine.c_str(), ::GetLastError());
        return false;
    }
    fw::LogStep(L"active-defense installer started: %ls", commandLine.c_str());
    DWORD wait = WAIT_TIMEOUT;
    // Only a timeout is waited on again: a finished thread or a failed wait ends the loop at once.
    // Ten waits of 1000 ms make about ten seconds at most.
    for (int i = 0; i < kActiveDefenseInstallerWaits && wait == WAIT_TIMEOUT; ++i)
        wait = ::WaitForSingleObject(started.thread(), 1000);
    if (wait != WAIT_OBJECT_0) {
        fw::LogStep(L"active-defense installer did not end in time; service left alone");
        return false;
    }
    return true;
}

}  // namespace

bool RestartActiveDefense(const std::wstring& suiteFolder) {
    StopAndDeleteService(kSuiteService, true);
    TerminateIfRunning(kSuiteServiceImage);

    if (config::Config().suiteInstalled) {
        SendTrayStopRequest();
        WaitWhileProcessRuns(kActiveDefenseImage, kStopRequestPolls);
    }
    // Looks at the process itself, not at the answer to the stop request, so this also covers a
    // suite that was never asked.
    if (IsProcessRunning(kActiveDefenseImage)) {
        TerminateIfRunning(kActiveDefenseImage);
        WaitWhileProcessRuns(kActiveDefenseImage, kTerminatedPolls);
    }

    if (!RunActiveDefenseInstaller(suiteFolder)) return false;
    // Reached only after the installer has ended, so a failed run leaves the start type untouched.
    SetServiceStartType(kActiveDefenseService, SERVICE_AUTO_START);
    return StartServiceWithArgument(kActiveDefenseService, L"install");
}

bool QuerySelfProtectionTrust(DWORD processId) { return sys::QuerySelfProtectionDevice(processId); }

}  // namespace install
