// Where the main window's companions go: the drop shadow around it (and the options panel
// when that is shown) and the panel under it.
#include "framework/run_log.h"
#include "skin/dpi_scale.h"
#include "windows/main_dlg.h"

namespace windows {

LRESULT CMainDlg::OnShowWindow(UINT, WPARAM wParam, LPARAM, bool& handled) {
    ShowShadow(wParam != FALSE);
    handled = false;
    return 0;
}

void CMainDlg::ShowShadow(bool visible) {
    if (!visible) {
        if (shadow_.IsWindow()) ::ShowWindow(shadow_.Handle(), SW_HIDE);
        return;
    }
    if (!shadow_.IsWindow() && !shadow_.Create())
        fw::LogStep(L"main window: no shadow (error %lu)", ::GetLastError());
    PlaceShadow();
    if (shadow_.IsWindow()) ::ShowWindow(shadow_.Handle(), SW_SHOWNOACTIVATE);
}

void CMainDlg::PutOutOfSight() {
    ShowShadow(false);
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN) - skin::Scale(kMainWidth) - 100;
    ::SetWindowPos(Handle(), nullptr, left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainDlg::PlaceShadow() {
    if (!shadow_.IsWindow()) return;
    if (options_.IsWindow() && ::IsWindowVisible(options_.Handle())) {
        RECT main, panel;
        ::GetWindowRect(Handle(), &main);
        ::GetWindowRect(options_.Handle(), &panel);
        RECT both = {main.left, main.top, panel.right, panel.bottom};
        shadow_.FollowRect(both, Handle());
    } else {
        shadow_.FollowWindow(Handle());
    }
}

LRESULT CMainDlg::OnWindowPosChanged(UINT, WPARAM, LPARAM, bool& handled) {
    if (options_.IsWindow()) {
        RECT main, panel;
        ::GetWindowRect(Handle(), &main);
        ::GetWindowRect(options_.Handle(), &panel);
        const int panelWidth = panel.right - panel.left;
        const int x = main.left + ((main.right - main.left) - panelWidth) / 2;
        ::SetWindowPos(options_.Handle(), nullptr, x, main.bottom, 0, 0,
                       SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (::IsWindowVisible(Handle())) PlaceShadow();
    handled = false;  // the default handling sends WM_SIZE and WM_MOVE
    return 0;
}

LRESULT CMainDlg::OnOptionsPanelShown(UINT, WPARAM, LPARAM, bool&) {
    // The panel goes under the window as after a move, and the shadow around one or both.
    bool unused = false;
    OnWindowPosChanged(WM_WINDOWPOSCHANGED, 0, 0, unused);
    return 0;
}

}  // namespace windows
