#pragma once
// The service control manager calls the action script and the active-defense restart are
// built from. Every failure is ignored by the callers; each call goes to the step log.
#include <windows.h>

#include <string>

namespace install {

// A stopping service that still reports SERVICE_STOP_PENDING after this many one-second
// polls is deleted anyway.
constexpr int kMaxStopPendingPolls = 10;

// Stops the service first when asked (then waits while it reports SERVICE_STOP_PENDING,
// bounded), and deletes it. A service that does not open is skipped.
void StopAndDeleteService(const std::wstring& name, bool stopFirst);

// ChangeServiceConfigW with only the start type changed.
void SetServiceStartType(const std::wstring& name, DWORD startType);

// StartServiceW with one argument; false when the manager or the service cannot be opened
// or the start fails.
bool StartServiceWithArgument(const std::wstring& name, const std::wstring& argument);

// For a service whose process cannot be ended: marks it in its registry key (Start = 4,
// DeleteFlag = 1) so that it is removed at the next restart. Only when the key exists and
// its "Start" value can be read.
void MarkServiceForDeletion(const std::wstring& name);

}  // namespace install
