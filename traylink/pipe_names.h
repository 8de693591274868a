#pragma once
// Names of the two pipes of the tray link. Both are derived from the serial number of the
// volume that holds the Windows folder, so the installer and the tray service agree on them
// without any configuration.
#include <windows.h>

#include <cstdint>
#include <string>

namespace traylink {

// Used when the Windows folder or its volume cannot be read.
constexpr uint32_t kFallbackVolumeSerial = 0x1234ABCD;

// Serial number of the volume of GetSystemWindowsDirectory, or kFallbackVolumeSerial.
uint32_t SystemVolumeSerial();

// "\\.\pipe\{........-....-....-....-............}_" of the suite's tray service.
std::wstring TrayServicePipeName(uint32_t volumeSerial);

// The same form for the callback pipe this process serves.
std::wstring CallbackPipeName(uint32_t volumeSerial, DWORD processId);

}  // namespace traylink
