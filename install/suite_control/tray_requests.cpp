/*
 * Sends the two tray requests through traylink, each with the key looked up in the configuration
 * at the time of the call.
 */
#include "install/suite_control/tray_requests.h"

#include "config/installer_config.h"
#include "traylink/tray_link.h"

namespace install {
namespace {

int32_t TrayAuthKey() { return config::Config().texts.GetIntValue(L"default", L"tray_auth_key", 0); }

}  // namespace

bool SendTrayExitRequest() { return traylink::RequestMonitorsExit(TrayAuthKey()); }
bool SendTrayStopRequest() { return traylink::RequestServiceStop(TrayAuthKey()); }

}  // namespace install
