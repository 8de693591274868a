/*
 * Alternates between emptying the thread's message queue and sleeping until the object is
 * signalled, new input arrives or the time is up. Window handlers run inside the wait, so the
 * caller's state can change before it returns.
 */
#include "framework/pumping_wait.h"

#include "framework/app_module.h"

namespace fw {

PumpedWait WaitPumpingMessages(HANDLE object, DWORD ms) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return PumpedWait::kQuit;
            }
            CMessageLoop* loop = Module().GetMessageLoop();
            if (loop && loop->PreTranslate(&msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        const DWORD elapsed = ::GetTickCount() - start;
        // The object is tested before the time, so a signal wins over a timeout, and ms = 0 still
        // pumps once and polls the object.
        if (object && ::WaitForSingleObject(object, 0) == WAIT_OBJECT_0) return PumpedWait::kSignalled;
        if (elapsed >= ms) return PumpedWait::kTimedOut;
        ::MsgWaitForMultipleObjects(object ? 1 : 0, object ? &object : nullptr, FALSE, ms - elapsed,
                                    QS_ALLINPUT);
    }
}

}  // namespace fw
