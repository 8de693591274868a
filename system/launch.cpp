/*
 * Starts programs and finds out what to start. ShellLaunch and CreateLaunch put the file through
 * IsLaunchAllowed first and then hand back the system call's own result. LaunchAndWait takes an
 * existing program file and keeps the caller's messages flowing until the process ends or the
 * limit passes. FindAppPath and BrowserFromCommand start nothing; they serve the browser lookups
 * with a path and with the program part of a command.
 */
#include "system/launch.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "config/suite_library.h"
#include "framework/pumping_wait.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "system/self_protection.h"

namespace sys {
namespace {

bool FileExists(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool IsLaunchAllowed(const std::wstring& file) {
    if (!config::IsSuiteLibraryAvailable()) return false;
    // A yes from the device settles the matter for this process whatever the file is; the
    // signature is examined only after a no.
    if (QuerySelfProtectionDevice(::GetCurrentProcessId())) return true;
    return config::CheckSuiteSignature(file);
}

HINSTANCE ShellLaunch(HWND window, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                      const wchar_t* directory, int showCommand, RefusalHandler onRefused) {
    // A std::wstring must not be built from a null pointer, so a null file is checked and logged
    // as an empty path.
    const std::wstring path = file ? file : L"";
    if (!IsLaunchAllowed(path)) {
        fw::LogStep(L"launch %ls \"%ls\": refused", verb ? verb : L"", path.c_str());
        if (onRefused) onRefused(path);
        return nullptr;
    }
    // Values of 32 or less are ShellExecuteW's error codes, so a non-null result alone does not
    // mean the program started.
    HINSTANCE result = ::ShellExecuteW(window, verb, file, parameters, directory, showCommand);
    fw::LogStep(L"launch %ls \"%ls\": %ld", verb ? verb : L"", path.c_str(),
                static_cast<long>(reinterpret_cast<INT_PTR>(result)));
    return result;
}

BOOL CreateLaunch(const wchar_t* applicationName, wchar_t* commandLine,
                  SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                  BOOL inheritHandles, DWORD creationFlags, void* environment,
                  const wchar_t* currentDirectory, STARTUPINFOW* startupInfo,
                  PROCESS_INFORMATION* processInfo) {
    // Without an application name CreateProcessW would pick the program out of commandLine, which
    // IsLaunchAllowed never looks at.
    if (!applicationName || !*applicationName) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!IsLaunchAllowed(applicationName)) {
        fw::LogStep(L"create \"%ls\": refused", applicationName);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes, inheritHandles,
                            creationFlags, environment, currentDirectory, startupInfo, processInfo);
}

bool LaunchAndWait(const std::wstring& program, const std::wstring& parameters, DWORD* exitCode) {
    if (program.empty() || program.size() > MAX_PATH || !FileExists(program)) return false;
    const std::wstring quoted = L"\"" + program + L"\"";
    SHELLEXECUTEINFOW info = {sizeof(info)};
    // SEE_MASK_NOCLOSEPROCESS makes the shell return a process handle, without which there would
    // be nothing to wait on; SEE_MASK_FLAG_NO_UI keeps its error boxes away.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = quoted.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOW;
    FW_RETURN_IF(!::ShellExecuteExW(&info), false, L"launch and wait %ls: not started (%lu)", quoted.c_str(),
                 ::GetLastError());
    fw::UniqueHandleNull process(info.hProcess);
    // This value remains when the shell returns no process handle, when the wait ends early or
    // when the limit passes. The function still returns true then, because the launch itself
    // succeeded.
    DWORD code = STILL_ACTIVE;
    if (process) {
        // The caller's windows keep answering while the program runs.
        if (fw::WaitPumpingMessages(process.get(), kLaunchAndWaitLimitMs) == fw::PumpedWait::kSignalled)
            ::GetExitCodeProcess(process.get(), &code);
        else
            fw::LogStep(L"launch and wait %ls: still running after %lu ms", quoted.c_str(),
                        kLaunchAndWaitLimitMs);
    }
    fw::LogStep(L"launch and wait %ls %ls: exit %lu", quoted.c_str(), parameters.c_str(), code);
    if (exitCode) *exitCode = code;
    return true;
}

std::wstring FindAppPath(const std::wstring& programName) {
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + programName;
    wchar_t path[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH * sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) !=
        ERROR_SUCCESS)
        return std::wstring();
    return FileExists(path) ? std::wstring(path) : std::wstring();
}

// The quotes stay on the result so that a path with spaces remains one argument: "C:\My B\b.exe"
// -x gives "C:\My B\b.exe". A command with no closing quote comes back whole.
std::wstring BrowserFromCommand(const std::wstring& command) {
    if (!command.empty() && command[0] == L'"') {
        size_t close = command.find(L'"', 1);
        if (close != std::wstring::npos) return command.substr(0, close + 1);
    }
    return command;
}

}  // namespace sys
