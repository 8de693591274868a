#pragma once
#include <windows.h>

namespace app {

// Brings another process's window to the front, working around the foreground lock.
void BringWindowToForeground(HWND window);

}  // namespace app
