#pragma once
// The tray link's two requests as the installation makes them: with the authorisation number
// from the configuration (FILE 502, "default", "tray_auth_key").
namespace install {

bool SendTrayExitRequest();
bool SendTrayStopRequest();

}  // namespace install
