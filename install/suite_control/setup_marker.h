#pragma once
// The "SetupKilled" marker in the suite's App Paths entry: present while engine files are
// being placed, so the suite can tell that an installation was interrupted there.
#include <cstdint>

namespace install {

// Writes the REG_DWORD "SetupKilled" = payloadFlags (the key is created when missing).
bool SetSetupMarker(uint32_t payloadFlags);
// Deletes the marker, and the key too when nothing else is left in it.
void RemoveSetupMarker();
// For checks: whether the marker is there.
bool IsSetupMarkerSet();

}  // namespace install
