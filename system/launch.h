#pragma once
// Starting other programs. Both guarded wrappers refuse files that the suite's base library
// does not accept (unless the suite's self-protection trusts this process).
#include <windows.h>

#include <string>

namespace sys {

// Called with the file path when a guarded launch is refused.
using RefusalHandler = void (*)(const std::wstring& file);

// ShellExecuteW behind the trust check; null when refused (the handler then runs).
HINSTANCE ShellLaunch(HWND window, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                      const wchar_t* directory, int showCommand, RefusalHandler onRefused = nullptr);

// Starts program with parameters and waits for it; true when it was started.
bool LaunchAndWait(const std::wstring& program, const std::wstring& parameters, DWORD* exitCode = nullptr);

// Opens a web address in the user's browser, without this program's elevation.
bool OpenUrl(const std::wstring& url);

}  // namespace sys
