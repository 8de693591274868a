#include "traylink/tray_link.h"

#include "framework/run_log.h"

namespace traylink {

void StartTrayLink() { fw::LogStep(L"tray link start: not built yet"); }
void StopTrayLink() { fw::LogStep(L"tray link stop: not built yet"); }

}  // namespace traylink
