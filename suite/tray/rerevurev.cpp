// Stand-in for the suite's tray program "safemon\Rerevurev.exe": a window of class
// "QTarvoSafeMonClass" with its notification-area icon (id 5769), ended by WM_CLOSE or by the
// suite's exit message (WM_COPYDATA with the id "EXIT").
#include <windows.h>
#include "../common/window_program.h"

namespace {

void OnStarted(HWND window, const std::wstring& suiteFolder) {
    suite::AddSuiteTrayIcon(window, suiteFolder, L"tray");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const suite::WindowProgram program = {L"tray", L"QTarvoSafeMonClass", 1, suite::kMonitorExitMessageId,
                                          OnStarted};
    return suite::RunWindowProgram(program);
}
