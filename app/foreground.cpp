#include "app/foreground.h"

namespace app {
namespace {

// Windows lets a thread take the foreground only in narrow cases; sharing input with the
// current foreground thread (or its console) is one of them.
bool TryForegroundThroughInput(HWND window) {
    if (!::AllowSetForegroundWindow(::GetCurrentProcessId())) return false;
    HWND foreground = ::GetForegroundWindow();
    if (foreground == window) return true;
    DWORD foregroundProcess = 0;
    DWORD foregroundThread = foreground ? ::GetWindowThreadProcessId(foreground, &foregroundProcess) : 0;
    DWORD ownThread = ::GetCurrentThreadId();
    if (foregroundThread == ownThread) return ::SetForegroundWindow(window) != FALSE;

    bool attached = foregroundThread && ::AttachThreadInput(ownThread, foregroundThread, TRUE);
    bool done = ::SetForegroundWindow(window) != FALSE;
    if (done) {
        ::SetActiveWindow(window);
    } else if (::AttachConsole(foregroundProcess)) {
        done = ::SetForegroundWindow(window) != FALSE;
        if (done) {
            ::SetActiveWindow(window);
            ::SetFocus(window);
        }
        ::FreeConsole();
    }
    if (attached) ::AttachThreadInput(ownThread, foregroundThread, FALSE);
    return done;
}

// The last resort: a synthesised Alt press makes Windows treat the next call as user input.
void ForegroundWithAltPress(HWND window) {
    BYTE keys[256] = {};
    if (::GetKeyboardState(keys) && (keys[VK_MENU] & 0x80)) return;
    ::keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY, 0);
    ::SetForegroundWindow(window);
    ::keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

}  // namespace

void BringWindowToForeground(HWND window) {
    if (!TryForegroundThroughInput(window)) ForegroundWithAltPress(window);
}

}  // namespace app
