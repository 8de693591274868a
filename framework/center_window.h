#pragma once
#include <windows.h>

namespace fw {

// Centres window over center (its owner when null; the parent for child windows). Over the
// work area of the nearest monitor instead when there is no such window or it is hidden or
// minimized; the result is always kept inside that work area. False when window is invalid.
bool CenterWindow(HWND window, HWND center = nullptr);

}  // namespace fw
