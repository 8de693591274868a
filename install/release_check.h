#pragma once
// "Already current": whether a release is installed as it stands, so that running it again
// changes nothing (no shutdown of the suite, no placement, no restart registration, the kept
// previous set untouched). Decided from the archives' listings, nothing unpacked. Entry
// thread.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace install {

// True when every file of the archives that payloadFlags name in module's resources is
// installed below the suite's engine root with the archive's size and CRC-32, or waits to
// replace its target at the next restart with them (pending is the session manager's
// PendingFileRenameOperations as ReadPendingRenames gives it). False when an archive cannot
// be listed or keeps no CRC for a file that is not empty. A release that carries no archive is current. Needs
// the archive library loaded.
bool IsReleaseInstalled(HMODULE module, uint32_t payloadFlags, const std::wstring& suiteFolder,
                        const std::vector<std::wstring>& pending);

// For a delta release (install/delta/): every file of its new set installed with its size and
// CRC-32 (renames pending for the restart are not counted). For a full release:
// IsReleaseInstalled with the session manager's pending renames as they are now and the
// suite's archive library loaded for the call (unloaded again before it returns); false when
// the library cannot be loaded.
bool IsReleaseCurrent(HMODULE module, uint32_t payloadFlags, const std::wstring& suiteFolder);

// What each engine file will be after the next restart according to pending: lower-cased
// target path -> the file that is renamed onto it ("" when it is deleted or moved away).
// Targets pending does not name are not listed.
std::map<std::wstring, std::wstring> FilesAfterRestart(const std::vector<std::wstring>& pending);

}  // namespace install
