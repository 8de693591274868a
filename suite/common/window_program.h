#pragma once
// A stand-in program that shows no UI: a hidden top-level window of the class the installer
// looks for, ended by WM_CLOSE, with its start and end written to the journal.
#include <windows.h>

#include <string>

namespace suite {

struct WindowProgram {
    const wchar_t* component;  // journal name
    const wchar_t* className;  // the class the installer finds it by
    int folderDepth;           // of the program below the suite folder
    // Optional: a WM_COPYDATA with this dwData also ends the program (0: none).
    ULONG_PTR exitCopyDataId;
    // Optional: called after the window exists (mutexes, tray icons).
    void (*onStarted)(HWND window, const std::wstring& suiteFolder);
};

int RunWindowProgram(const WindowProgram& program);

// The copy-data id of the tray service's exit message to the suite's monitor windows ("EXIT").
constexpr ULONG_PTR kMonitorExitMessageId = 0x45584954;

// Adds the suite's notification-area icon (id 5769) to window and journals whether it worked.
void AddSuiteTrayIcon(HWND window, const std::wstring& suiteFolder, const wchar_t* component);

}  // namespace suite
