#pragma once
// The one query this program sends to the suite's self-protection driver.
#include <windows.h>

namespace sys {

// Whether the driver ("\\.\TarvoSelfProtection") trusts the process. False when the device
// is absent or refuses access, or the query fails: the normal case without the driver.
bool QuerySelfProtectionDevice(DWORD processId);

}  // namespace sys
