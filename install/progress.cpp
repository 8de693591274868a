/*
 * Sends installation progress to a window as posted WM_COMMAND messages, passing on just values
 * above a process-wide mark that starts at 0.
 */
#include "install/progress.h"

namespace install {
namespace {

int g_progressMark = 0;

}  // namespace

void PostProgress(HWND notifyWindow, int value) {
    if (value <= g_progressMark) return;
    // The mark rises even when there is no window.
    g_progressMark = value;
    if (notifyWindow)
        ::PostMessageW(notifyWindow, WM_COMMAND, ID_INSTALL_PROGRESS,
                       static_cast<LPARAM>((value & 0xFFFF) | (kProgressScale << 16)));
}

int ProgressMark() { return g_progressMark; }
void ResetProgressMark() { g_progressMark = 0; }

}  // namespace install
