#pragma once
// Administrator rights: whether this copy must relaunch itself elevated.
#include <string>

namespace app {

bool IsElevationNeeded();

// Starts the elevated copy once (with "/elevated"), or tells the user to run as administrator.
void RelaunchElevated(const std::wstring& title, const std::wstring& failureText, bool showFailure);

}  // namespace app
