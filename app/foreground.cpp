#include "app/foreground.h"

#include "framework/run_log.h"

namespace app {

void BringWindowToForeground(HWND window) {
    fw::LogStep(L"foreground routine: not built yet, plain SetForegroundWindow on %p", window);
    ::SetForegroundWindow(window);
}

}  // namespace app
