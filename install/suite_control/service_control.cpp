/*
 * Stops, deletes, reconfigures and starts Windows services by name. Most of the work goes through
 * the service manager, with each function opening its own handles for just the rights it needs.
 * MarkServiceForDeletion writes to the service's registry key instead, which takes effect at the
 * next restart. Results go to the log, and only the start function returns one.
 */
#include "install/suite_control/service_control.h"

#include <cstdio>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"

namespace install {
namespace {

// A failed query counts as "not pending" and so ends the caller's wait.
bool ReportsStopPending(SC_HANDLE service) {
    SERVICE_STATUS status = {};
    return ::QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOP_PENDING;
}

}  // namespace

void StopAndDeleteService(const std::wstring& name, bool stopFirst) {
    fw::UniqueService manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return;
    fw::UniqueService service(
        ::OpenServiceW(manager.get(), name.c_str(), DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS));
    FW_RETURN_IF(!service, , L"service %ls: not there (%lu)", name.c_str(), ::GetLastError());
    SERVICE_STATUS status = {};
    // The stop control fails for a service that is not running, and the code then goes straight on
    // to the delete.
    if (stopFirst && ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        std::printf("Stopping %ls.", name.c_str());
        std::fflush(stdout);
        fw::LogStep(L"service %ls: stop control sent", name.c_str());
        ::Sleep(1000);
        int polls = 0;
        // Waits only while the state is stop-pending, for at most kMaxStopPendingPolls seconds on
        // top of the one above.
        for (; polls < kMaxStopPendingPolls && ReportsStopPending(service.get()); ++polls) ::Sleep(1000);
        if (polls == kMaxStopPendingPolls)
            fw::LogStep(L"service %ls: still stop-pending, deleted anyway", name.c_str());
    }
    // Windows removes the service once it has stopped and all handles to it are closed, so it may
    // outlive this call.
    BOOL deleted = ::DeleteService(service.get());
    fw::LogStep(L"service %ls: delete %ls", name.c_str(), deleted ? L"done" : L"failed");
}

void SetServiceStartType(const std::wstring& name, DWORD startType) {
    fw::UniqueService manager(::OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE));
    if (!manager) return;
    fw::UniqueService service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG));
    if (!service) return;
    // SERVICE_NO_CHANGE and the null pointers leave every other setting as it is.
    BOOL changed = ::ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    fw::LogStep(L"service %ls: start type %lu %ls", name.c_str(), startType, changed ? L"set" : L"not set");
}

bool StartServiceWithArgument(const std::wstring& name, const std::wstring& argument) {
    fw::UniqueService manager(::OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE));
    if (!manager) return false;
    fw::UniqueService service(::OpenServiceW(manager.get(), name.c_str(), GENERIC_EXECUTE | SERVICE_START));
    FW_RETURN_IF(!service, false, L"service %ls: cannot be opened to start (%lu)", name.c_str(),
                 ::GetLastError());
    const wchar_t* arguments[] = {argument.c_str()};
    BOOL started = ::StartServiceW(service.get(), 1, arguments);
    fw::LogStep(L"service %ls: start with \"%ls\" %ls (%lu)", name.c_str(), argument.c_str(),
                started ? L"done" : L"failed", started ? 0 : ::GetLastError());
    // True means the start request was accepted, not that the service is already running.
    return started != FALSE;
}

void MarkServiceForDeletion(const std::wstring& name) {
    const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\" + name;
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return;
    DWORD start = 0, size = sizeof(start), type = 0;
    // The value read is not used: a key without "Start" is left untouched, so nothing is written
    // to it.
    if (::RegQueryValueExW(key.get(), L"Start", nullptr, &type, reinterpret_cast<BYTE*>(&start), &size) !=
        ERROR_SUCCESS)
        return;
    const DWORD disabled = SERVICE_DISABLED, flag = 1;
    ::RegSetValueExW(key.get(), L"Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&disabled),
                     sizeof(disabled));
    ::RegSetValueExW(key.get(), L"DeleteFlag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flag),
                     sizeof(flag));
    fw::LogStep(L"service %ls: marked for deletion at restart", name.c_str());
}

}  // namespace install
