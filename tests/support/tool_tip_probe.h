#pragma once
// Questions a test asks a platform tool-tip control, as the control itself would ask its
// owner: the text of a tool (through TTN_GETDISPINFOW for callback tools) and the tool count.
#include <windows.h>

#include <string>

namespace testsupport {

// The text the control shows for tool id of owner; empty when there is no such tool.
std::wstring ToolTipText(HWND toolTip, HWND owner, UINT_PTR id);
int ToolTipCount(HWND toolTip);

}  // namespace testsupport
