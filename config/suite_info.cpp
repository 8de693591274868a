#include "config/suite_info.h"

#include "framework/run_log.h"

namespace config {

CSuiteInfo& SuiteInfo() {
    static CSuiteInfo info;
    return info;
}

void DetectSuite() { fw::LogStep(L"suite detection: not built yet"); }

}  // namespace config
