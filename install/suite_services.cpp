/*
 * Gives fixed answers to both calls: each returns false, and the restart only logs a step.
 */
#include "install/suite_services.h"

#include "framework/run_log.h"

namespace install {

bool RestartActiveDefense(const std::wstring&) {
    fw::LogStep(L"active-defense restart: not built yet");
    return false;
}

bool QuerySelfProtectionTrust(DWORD) { return false; }

}  // namespace install
