// Stand-in for the suite's tray program "safemon\Rerevurev.exe": a window of class
// "QTarvoSafeMonClass" with its notification-area icon (id 5769), ended by WM_CLOSE or by the
// suite's exit message (WM_COPYDATA with the id "EXIT").
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include "../common/journal.h"
#include "../common/window_program.h"

namespace {

constexpr UINT kTrayIconId = 5769;
constexpr ULONG_PTR kExitMessageId = 'E' | ('X' << 8) | ('I' << 16) | (ULONG_PTR('T') << 24);

void OnStarted(HWND window, const std::wstring& suiteFolder) {
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = kTrayIconId;
    icon.uFlags = NIF_ICON | NIF_TIP;
    icon.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    lstrcpynW(icon.szTip, L"Tarvo Halvex", ARRAYSIZE(icon.szTip));
    const BOOL added = ::Shell_NotifyIconW(NIM_ADD, &icon);
    suite::JournalEvent(suiteFolder, L"tray", L"icon", {{L"added", added ? L"1" : L"0"}});
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const suite::WindowProgram program = {L"tray", L"QTarvoSafeMonClass", 1, kExitMessageId, OnStarted};
    return suite::RunWindowProgram(program);
}
