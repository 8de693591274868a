#include "app/elevation.h"

#include "framework/run_log.h"

namespace app {

bool IsElevationNeeded() {
    fw::LogStep(L"elevation test: not built yet, taken as elevated");
    return false;
}

void RelaunchElevated(const std::wstring&, const std::wstring&, bool) {
    fw::LogStep(L"elevated relaunch: not built yet");
}

}  // namespace app
