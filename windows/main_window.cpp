#include "windows/main_window.h"

#include "framework/run_log.h"

namespace windows {

int RunMainWindow(int) {
    fw::LogStep(L"main window: not built yet");
    return 0;
}

}  // namespace windows
