/*
 * Moves a window to the middle of another window or of a monitor, leaving its size, z-order and
 * activation as they are. It first settles two rectangles, the target to centre on and the area to
 * stay within, in the coordinates SetWindowPos expects: the screen's for top-level windows, the
 * parent's client area for children. Only then does it compute the position and clamp it.
 */
#include "framework/center_window.h"

namespace fw {

bool CenterWindow(HWND window, HWND center) {
    if (!::IsWindow(window)) return false;
    const bool child = (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
    if (!center) center = child ? ::GetParent(window) : ::GetWindow(window, GW_OWNER);

    RECT own;
    ::GetWindowRect(window, &own);
    MONITORINFO monitor = {sizeof(monitor)};
    HMONITOR nearest = ::MonitorFromWindow(center && !child ? center : window, MONITOR_DEFAULTTONEAREST);
    RECT area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (::GetMonitorInfoW(nearest, &monitor)) area = monitor.rcWork;

    RECT target = area;
    if (child) {
        ::GetClientRect(center, &target);
        ::MapWindowPoints(center, ::GetParent(window), reinterpret_cast<POINT*>(&target), 2);
        ::GetClientRect(center, &area);
        ::MapWindowPoints(center, ::GetParent(window), reinterpret_cast<POINT*>(&area), 2);
    } else if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &target);
    }

    const int width = own.right - own.left, height = own.bottom - own.top;
    // A target from 100 to 900 and a width of 400 give x = 500 - 200 = 300.
    int x = (target.left + target.right) / 2 - width / 2;
    int y = (target.top + target.bottom) / 2 - height / 2;
    // The right and bottom edges are clamped before the left and top, so a window larger than the
    // area keeps its top left corner in view.
    if (x + width > area.right) x = area.right - width;
    if (x < area.left) x = area.left;
    if (y + height > area.bottom) y = area.bottom - height;
    if (y < area.top) y = area.top;
    return ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

}  // namespace fw
