/*
 * Hosts one Windows service per process, and also registers such a service and reads the options
 * in standins.ini. RunService stores the program in globals and hands its thread to the control
 * dispatcher, which calls ServiceMain on another thread. ServiceMain lasts as long as the
 * program's run callback, and Control asks for its end by setting the stop event they share.
 */
#include "service_host.h"

#include "../common/journal.h"

namespace suite {
namespace {

const ServiceProgram* g_program = nullptr;
std::wstring g_suiteFolder;
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stopEvent = nullptr;

// Accepts a stop only while running: SERVICE_RUNNING gives SERVICE_ACCEPT_STOP,
// SERVICE_STOP_PENDING gives 0, so the control manager sends no second stop once one is pending.
void Report(DWORD state) {
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    status.dwWaitHint = 1000;
    ::SetServiceStatus(g_status, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
    if (control != SERVICE_CONTROL_STOP) return NO_ERROR;
    // Tested before stuckInStopPending, so it wins when both are set. The reported state stays
    // SERVICE_RUNNING.
    if (g_program->ignoreStop) {
        JournalEvent(g_suiteFolder, g_program->component, L"stop-ignored");
        return NO_ERROR;
    }
    if (g_program->stuckInStopPending) {
        JournalEvent(g_suiteFolder, g_program->component, L"stop-pending-forever");
        Report(SERVICE_STOP_PENDING);
        return NO_ERROR;
    }
    JournalEvent(g_suiteFolder, g_program->component, L"stop-control");
    // Reported before the event is set; the other way round, ServiceMain could report
    // SERVICE_STOPPED first and this would then overwrite it with a pending state.
    Report(SERVICE_STOP_PENDING);
    ::SetEvent(g_stopEvent);
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD argc, wchar_t** argv) {
    g_status = ::RegisterServiceCtrlHandlerExW(g_program->serviceName, Control, nullptr);
    std::vector<std::wstring> args;
    std::wstring joined;
    // argv[0] is the service name, so a start with "install" has argc 2 and leaves args holding
    // just "install".
    for (DWORD i = 1; i < argc; ++i) {
        args.push_back(argv[i]);
        joined += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
    }
    Report(SERVICE_RUNNING);
    JournalEvent(g_suiteFolder, g_program->component, L"service-start",
                 {{L"pid", Number(::GetCurrentProcessId())}, {L"args", joined}});
    g_program->run(g_suiteFolder, args, g_stopEvent);
    JournalEvent(g_suiteFolder, g_program->component, L"service-stop");
    Report(SERVICE_STOPPED);
}

}  // namespace

int RunService(const ServiceProgram& program) {
    g_program = &program;
    g_suiteFolder = SuiteFolderOf(nullptr, program.folderDepth);
    // Manual-reset, so a stop that arrives after SERVICE_RUNNING but before run starts waiting is
    // not lost.
    g_stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(program.serviceName), ServiceMain},
                                    {nullptr, nullptr}};
    // Blocks until the service has stopped; fails when the control manager did not start the
    // process.
    if (!::StartServiceCtrlDispatcherW(table)) {
        JournalEvent(g_suiteFolder, program.component, L"not-a-service",
                     {{L"error", Number(::GetLastError())}});
        return 1;
    }
    return 0;
}

bool RegisterOwnService(const wchar_t* serviceName, const std::wstring& binaryPath) {
    SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE | SC_MANAGER_CONNECT);
    if (!manager) return false;
    SC_HANDLE service = ::OpenServiceW(manager, serviceName, SERVICE_CHANGE_CONFIG);
    bool done = false;
    if (service) {
        // Replaces only the command line; type, start mode and error control stay as they were.
        done = ::ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                      binaryPath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr) != FALSE;
    } else {
        service = ::CreateServiceW(manager, serviceName, serviceName, SERVICE_ALL_ACCESS,
                                   SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                   binaryPath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        done = service != nullptr;
    }
    if (service) ::CloseServiceHandle(service);
    ::CloseServiceHandle(manager);
    return done;
}

std::wstring StandInOption(const std::wstring& suiteFolder, const wchar_t* component, const wchar_t* key) {
    wchar_t value[256] = {};
    ::GetPrivateProfileStringW(component, key, L"", value, ARRAYSIZE(value),
                               (suiteFolder + L"\\standins.ini").c_str());
    return value;
}

// Only the exact text "1" turns a flag on; "true" or "01" leaves it off.
bool StandInFlag(const std::wstring& suiteFolder, const wchar_t* component, const wchar_t* key) {
    return StandInOption(suiteFolder, component, key) == L"1";
}

}  // namespace suite
