#pragma once
// The suite's services and processes around the file placement. Installation thread only.
#include <windows.h>

#include <string>

namespace install {

// The suite's active-defense service and the image name of its process.
constexpr wchar_t kActiveDefenseService[] = L"DiDaviruRoruvor";
constexpr wchar_t kActiveDefenseImage[] = L"DiDaviruRoruvor.exe";

// The active-defense installer must end within this many one-second waits, or the service is
// left alone.
constexpr int kActiveDefenseInstallerWaits = 10;

// After a successful placement: removes "KvService" (and ends its process), stops the
// active-defense process (through the tray service first when the suite is installed),
// reruns its installer with "/install", sets the service to automatic start and starts it
// with "install". True when that service was started.
bool RestartActiveDefense(const std::wstring& suiteFolder);

// Whether the suite's self-protection driver trusts the given process.
bool QuerySelfProtectionTrust(DWORD processId);

}  // namespace install
