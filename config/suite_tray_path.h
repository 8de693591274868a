#pragma once
// The path of the suite's tray program, "safemon\Rerevurev.exe" below the registered suite
// folder, used by the hand-over check and the worker.
#include <string>

namespace config {

// From the App Paths "Path" value: "" when the value is missing or 260 characters or longer,
// and when it does not end with "\" and would be too long with one (259 characters).
std::wstring ReadSuiteTrayPath();

// The rule alone, given the stored value.
std::wstring SuiteTrayPathFor(const std::wstring& storedFolder);

}  // namespace config
