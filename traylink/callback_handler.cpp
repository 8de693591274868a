/*
 * Answers the tray service's calls with constants and keeps no state between them, so the order of
 * calls does not matter. Only the probe, TestValueClient, depends on its argument and leaves a
 * trace, on standard output and in the run log.
 */
#include "traylink/callback_handler.h"

#include <cstdio>

#include "framework/run_log.h"

namespace traylink {

bool CTrayCallbackHandler::SetTrayIcon(int32_t) { return true; }
bool CTrayCallbackHandler::SetTipText(const std::string&) { return true; }
bool CTrayCallbackHandler::ShowBallon(const std::string&, const std::string&, int32_t, int32_t) {
    return true;
}
int32_t CTrayCallbackHandler::SkinMessageBox(const std::string&, const std::string&, int32_t) { return 1; }
void CTrayCallbackHandler::SetTrayData(const std::string&, const std::string&) {}
// The answer travels through the reference, so it is cleared to return an empty string whatever it
// held before.
void CTrayCallbackHandler::GetTrayData(std::string& result, const std::string&) { result.clear(); }
int32_t CTrayCallbackHandler::AVMessageToCli(int32_t, const std::string&) { return 1; }

// The service uses this one to probe that the client answers; the echo proves it.
int32_t CTrayCallbackHandler::TestValueClient(int32_t value, int32_t authKey) {
    std::printf("ClientNameServer: TestValueClient(), iValue=%d, iAuthKey=%d\n", value, authKey);
    // Pushes the line out at once, since redirected output is otherwise buffered.
    std::fflush(stdout);
    fw::LogStep(L"tray callback TestValueClient(%d)", value);  // the key stays out of the log
    return value;
}

// The one boolean callback that answers false; the tray icon, tip and balloon calls report
// success.
bool CTrayCallbackHandler::HipsCreateNotifyWnd(int32_t, const std::string&) { return false; }
int32_t CTrayCallbackHandler::SetAuthKey(int32_t, int32_t) { return 1; }
int32_t CTrayCallbackHandler::PostMessage(int32_t, int32_t, int32_t) { return 0; }
int32_t CTrayCallbackHandler::SendMessage(int32_t, int32_t, int32_t) { return 0; }
int32_t CTrayCallbackHandler::UDiskMessageToCli(int32_t, const std::string&) { return 1; }
int32_t CTrayCallbackHandler::PostCopyDataMessage(const std::string&, const qtray::QWndCopyData&) {
    return 0;
}
int32_t CTrayCallbackHandler::ScanMessageToCli(int32_t, const qtray::QCopyData&) { return 1; }

}  // namespace traylink
