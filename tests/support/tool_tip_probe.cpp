/*
 * Asks a tool-tip control by window message for the text of one tool or for the number of its
 * tools.
 */
#include "tool_tip_probe.h"

// After windows.h, whose types it needs.
#include <commctrl.h>

namespace testsupport {

std::wstring ToolTipText(HWND toolTip, HWND owner, UINT_PTR id) {
    // Zeroed first, so a tool unknown to the control reads as an empty string.
    wchar_t buffer[1024] = {};
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = owner;
    info.uId = id;
    info.lpszText = buffer;
    ::SendMessageW(toolTip, TTM_GETTEXTW, ARRAYSIZE(buffer), reinterpret_cast<LPARAM>(&info));
    return buffer;
}

int ToolTipCount(HWND toolTip) { return static_cast<int>(::SendMessageW(toolTip, TTM_GETTOOLCOUNT, 0, 0)); }

}  // namespace testsupport
