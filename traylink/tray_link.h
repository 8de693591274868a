#pragma once
// The link to the suite's tray service: the callback server this program offers and the
// requests it makes.
namespace traylink {

void StartTrayLink();
// Stops the callback server, then closes the tray-service client if one was made.
void StopTrayLink();

}  // namespace traylink
