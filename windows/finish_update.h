#pragma once
// The step after a successful installation, for the main window and the silent run alike:
// the success report, then (with the show-suite flag) the suite's main program started
// again. Entry thread; the thread's messages are dispatched while it waits for the report and
// the suite.
#include <windows.h>

namespace windows {

// Sends report code 0 when sendReport; with the show-suite flag waits up to ten seconds for the suite's
// running-instance mutex (less when skipWait, an event, is set meanwhile) and starts
// "VaRazaVadi.exe" unless it was only staged for the next restart. The main window, which
// closes right after, is not hidden first: under Wine without a window manager, hiding a
// managed window waits seconds for the withdrawal to be confirmed.
void FinishUpdate(HANDLE skipWait = nullptr, bool sendReport = true);

}  // namespace windows
