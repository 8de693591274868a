#pragma once
// Which release of a delta's bases the machine holds, told by size and CRC-32 of the installed
// engine files the delta patches or keeps. Reads files only; safe before anything is shut down.
#include <string>

#include "install/delta/delta_manifest.h"

namespace install {

constexpr int kNoInstalledBase = -1;

// The newest base whose every need is met below engineRoot (no trailing "\"), or
// kNoInstalledBase. A need whose file is missing or unreadable is not met.
int FindInstalledBase(const DeltaManifest& manifest, const std::wstring& engineRoot);

// Every file of the new set is installed with its size and CRC-32: the delta would change nothing.
bool IsDeltaReleaseInstalled(const DeltaManifest& manifest, const std::wstring& engineRoot);

}  // namespace install
