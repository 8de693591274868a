#pragma once
#include <windows.h>

namespace sys {

// FindWindowW by class name, run on a short-lived thread of this process and waited for, so
// a caller inside a message handler is not re-entered. Null when no such window exists.
HWND FindWindowByClassOnThread(const wchar_t* className);

}  // namespace sys
