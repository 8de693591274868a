#pragma once
// Waiting on a thread that owns windows without freezing them: the thread's messages are
// dispatched (through its registered loop's filters) while the time runs, so its windows keep
// painting and answering, and the system never marks them as not responding.
#include <windows.h>

namespace fw {

enum class PumpedWait { kSignalled, kTimedOut, kQuit };

// Waits up to ms milliseconds for object to be signalled (with a null object, the whole time)
// dispatching the calling thread's messages. A WM_QUIT met on the way ends the wait early and
// is posted again for the outer loop.
PumpedWait WaitPumpingMessages(HANDLE object, DWORD ms);

}  // namespace fw
