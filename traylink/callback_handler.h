#pragma once
// The callbacks this program serves to the tray service (QTrayClient). The installer has no
// tray of its own, so every callback gives the fixed answer the service expects from a
// client that ignores it, and nothing else happens.
#include "traylink/QTrayClient.h"

namespace traylink {

class CTrayCallbackHandler : public qtray::QTrayClientIf {
public:
    bool SetTrayIcon(int32_t iconId) override;
    bool SetTipText(const std::string& tip) override;
    bool ShowBallon(const std::string& title, const std::string& text, int32_t timeout,
                    int32_t flags) override;
    int32_t SkinMessageBox(const std::string& text, const std::string& caption, int32_t type) override;
    void SetTrayData(const std::string& key, const std::string& data) override;
    void GetTrayData(std::string& result, const std::string& key) override;
    int32_t AVMessageToCli(int32_t messageId, const std::string& data) override;
    int32_t TestValueClient(int32_t value, int32_t authKey) override;
    bool HipsCreateNotifyWnd(int32_t type, const std::string& data) override;
    int32_t SetAuthKey(int32_t processId, int32_t authKey) override;
    // windows.h renames these two to their W forms, here and in the generated interface alike.
    int32_t PostMessage(int32_t messageId, int32_t wParam, int32_t lParam) override;
    int32_t SendMessage(int32_t messageId, int32_t wParam, int32_t lParam) override;
    int32_t UDiskMessageToCli(int32_t messageId, const std::string& drive) override;
    int32_t PostCopyDataMessage(const std::string& className, const qtray::QWndCopyData& copyData) override;
    int32_t ScanMessageToCli(int32_t messageId, const qtray::QCopyData& data) override;
};

}  // namespace traylink
