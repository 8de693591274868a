#pragma once
// The worker-to-window protocol: commands and progress travel as posted messages, so the
// worker never waits for a window.
#include <windows.h>

namespace install {

// WM_COMMAND ids and the silent run's end message.
constexpr WORD ID_INSTALL_START = 1;           // lParam: 2000-byte heap buffer with the suite folder
constexpr WORD ID_INSTALL_PROGRESS = 0xFFFF;   // lParam: value | (scale << 16)
constexpr UINT WM_INSTALL_DONE = WM_USER + 2;  // to the silent notifier
constexpr int kProgressScale = 100;
constexpr size_t kStartCommandBytes = 2000;

// Posts value to notifyWindow (when set) if it is above every value posted so far in the
// process; lower or equal values are dropped. The mark is kept by the one thread that runs
// the installation.
void PostProgress(HWND notifyWindow, int value);
int ProgressMark();
// Starts the mark again at 0, for a second run in the same process (tests).
void ResetProgressMark();

}  // namespace install
