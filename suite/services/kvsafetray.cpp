// Stand-in for the suite's tray process "KvSafeTray.exe": a window of class
// "QTarvoSafeMonClass" with its notification-area icon 5769, ended by WM_CLOSE, by the exit
// message (WM_COPYDATA "EXIT") or by termination.
#include <windows.h>

#include "../common/window_program.h"

namespace {

void OnStarted(HWND window, const std::wstring& suiteFolder) {
    suite::AddSuiteTrayIcon(window, suiteFolder, L"kvsafetray");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const suite::WindowProgram program = {L"kvsafetray", L"QTarvoSafeMonClass", 1,
                                          suite::kMonitorExitMessageId, OnStarted};
    return suite::RunWindowProgram(program);
}
