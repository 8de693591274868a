#pragma once
// The suite's App Paths registration ("Path" of VaRazaVadi.exe), read by the configuration,
// suite detection and the hand-over check, each with its own rule.
#include <string>

namespace config {

constexpr wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VaRazaVadi.exe";

// Read in the 32-bit registry view; empty when missing or when the folder does not exist.
std::wstring ReadRegisteredSuiteFolder();

}  // namespace config
