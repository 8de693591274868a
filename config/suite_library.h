#pragma once
// Services taken from the suite's own base library ("Zoduvidid.dll" in the suite folder),
// loaded once per process.
#include <windows.h>

#include <string>

namespace config {

// True when the base library is (or can be) loaded.
bool IsSuiteLibraryAvailable();

// The file exists, the base library is available, and it accepts the file's signature.
bool CheckSuiteSignature(const std::wstring& file);

}  // namespace config
