#pragma once
// The named mutexes that keep two installers of the suite from running at once.
#include <windows.h>

#include "framework/unique_handle.h"

namespace app {

constexpr wchar_t kOwnGuardName[] = L"Local\\QTarvoSafeI18NInstaller_OffUpd";
constexpr wchar_t kSuiteInstallerGuardName[] = L"Local\\QTarvoSafeI18NInstaller";
constexpr wchar_t kSuiteSetupGuardName[] = L"Local\\QTarvoSafeI18N";

// Creates the mutex initially owned. Returns an empty handle when the name already existed
// (the mutex is then released and closed) or cannot be created.
fw::UniqueHandleNull TakeGuard(const wchar_t* name);

// True when a mutex of that name already exists (the probe's own handle is closed at once).
bool GuardExists(const wchar_t* name);

}  // namespace app
