#pragma once
// The link to the suite's tray service: the callback server this program offers and the two
// requests it makes. Requests are best effort: a tray service that is not running, refuses
// or does not answer in time makes the request return false, and the caller carries on.
#include <windows.h>

#include <cstdint>

namespace traylink {

// Every call to the tray service, the open of a busy pipe included, ends within this bound.
constexpr DWORD kTrayCallTimeoutMs = 5000;
// Teardown gives the callback server this long to end.
constexpr DWORD kCallbackServerStopMs = 5000;

// At program start, before any window: names the callback pipe and starts its server thread.
void StartTrayLink();
// At program end: stops the callback server, then closes the tray-service client if one was
// made.
void StopTrayLink();

// Both requests connect and register first when the link is not open yet (authKey is sent
// with the registration and never logged). Call from one thread at a time.

// Asks the tray service to send the exit message to the tray monitor windows of all user
// sessions. True when the service answered.
bool RequestMonitorsExit(int32_t authKey);
// Asks the tray service to stop. True when the service answered.
bool RequestServiceStop(int32_t authKey);

}  // namespace traylink
