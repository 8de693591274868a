// Stand-in for the suite's tray process "KvSafeTray.exe": a window of class
// "QTarvoSafeMonClass" with its notification-area icon 5769, ended by WM_CLOSE, by the exit
// message (WM_COPYDATA "EXIT") or by termination.
#include <windows.h>

#include <shellapi.h>

#include "../common/journal.h"
#include "../common/window_program.h"

namespace {

constexpr UINT kTrayIconId = 5769;
constexpr ULONG_PTR kExitMessageId = 0x45584954;  // "EXIT"

void OnStarted(HWND window, const std::wstring& suiteFolder) {
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = kTrayIconId;
    icon.uFlags = NIF_ICON | NIF_TIP;
    icon.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    lstrcpynW(icon.szTip, L"Tarvo Halvex", ARRAYSIZE(icon.szTip));
    const BOOL added = ::Shell_NotifyIconW(NIM_ADD, &icon);
    suite::JournalEvent(suiteFolder, L"kvsafetray", L"icon", {{L"added", added ? L"1" : L"0"}});
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const suite::WindowProgram program = {L"kvsafetray", L"QTarvoSafeMonClass", 1, kExitMessageId, OnStarted};
    return suite::RunWindowProgram(program);
}
