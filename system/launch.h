#pragma once
// Starting other programs. Both guarded wrappers refuse a file unless the suite's base library
// is available and either the suite's self-protection trusts this process or the base
// library accepts the file's signature. Failures are returned, never shown (apart from the
// refusal handler).
#include <windows.h>

#include <string>

namespace sys {

// Called with the file path when a guarded launch is refused.
using RefusalHandler = void (*)(const std::wstring& file);

// LaunchAndWait gives a program this long to end; after that it counts as still running.
constexpr DWORD kLaunchAndWaitLimitMs = 120000;

// The trust check both guarded wrappers run on file.
bool IsLaunchAllowed(const std::wstring& file);

// ShellExecuteW behind the trust check; null when refused (the handler then runs).
HINSTANCE ShellLaunch(HWND window, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                      const wchar_t* directory, int showCommand, RefusalHandler onRefused = nullptr);

// CreateProcessW behind the trust check on applicationName. Without an application name it
// fails with ERROR_NOT_SUPPORTED; when refused, with ERROR_ACCESS_DENIED.
BOOL CreateLaunch(const wchar_t* applicationName, wchar_t* commandLine,
                  SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                  BOOL inheritHandles, DWORD creationFlags, void* environment,
                  const wchar_t* currentDirectory, STARTUPINFOW* startupInfo,
                  PROCESS_INFORMATION* processInfo);

// Starts an existing program (path under 260 characters) with parameters and waits for it,
// at most kLaunchAndWaitLimitMs, dispatching the calling thread's messages meanwhile (its
// windows keep answering; a WM_QUIT ends the wait early); exitCode is STILL_ACTIVE when it did
// not end in time. True when it was started.
bool LaunchAndWait(const std::wstring& program, const std::wstring& parameters, DWORD* exitCode = nullptr);

// Opens a web address in the user's browser, at medium integrity from Vista on, so that the
// browser does not inherit this program's elevation.
bool OpenUrl(const std::wstring& url);

// Starts commandLine (under 520 characters) with this process's token lowered to medium
// integrity; Firefox, which refuses to start that way, is started unchanged. Nothing waits.
bool LaunchAtMediumIntegrity(const std::wstring& commandLine);

// The registered path of a program from App Paths ("IEXPLORE.EXE"); empty when it is not
// registered or the file does not exist.
std::wstring FindAppPath(const std::wstring& programName);

// Opens the suite's download page for the suite's language and channel (its config.ini);
// nothing when either is missing.
void OpenDownloadPage();

// The browser part of a registered command: a quoted program up to its closing quote (its
// registered arguments dropped), otherwise the whole command.
std::wstring BrowserFromCommand(const std::wstring& command);

}  // namespace sys
