#pragma once
// The suite's services and processes around the file placement.
#include <windows.h>

#include <string>

namespace install {

// After a successful placement: removes "KvService", reinstalls and starts the active-defense
// service. True when that service was started.
bool RestartActiveDefense(const std::wstring& suiteFolder);

// Whether the suite's self-protection driver trusts the given process.
bool QuerySelfProtectionTrust(DWORD processId);

}  // namespace install
