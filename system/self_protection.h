#pragma once
// The one query this program sends to the suite's self-protection driver.
#include <windows.h>

namespace sys {

// Whether the driver ("\\.\TarvoSelfProtection") trusts the process. False when the device
// is absent or refuses access, or the query fails: the normal case without the driver.
bool QuerySelfProtectionDevice(DWORD processId);

}  // namespace sys

#include <string>

namespace sys {

// The suite's self-protection tool, run before files are placed where self-protection applies.
constexpr wchar_t kSelfProtectionTool[] = L"\\safemon\\SpTool.exe";
constexpr wchar_t kSelfProtectionToolArguments[] = L"/unprotect";

enum class SelfProtectionLift { kToolAbsent, kLifted, kFailed };

// Runs the tool of the suite in suiteFolder and waits for it (bounded, see LaunchAndWait).
// kFailed when the tool exists but cannot be started or ends with a code other than 0.
SelfProtectionLift LiftSelfProtection(const std::wstring& suiteFolder);

}  // namespace sys
