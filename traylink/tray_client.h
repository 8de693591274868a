#pragma once
// The client of the suite's tray service: one Thrift stack (named pipe, buffered transport,
// binary protocol) kept for the whole run, registered once, and the two requests the
// installer makes. Used from one thread at a time.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace traylink {

struct TrayRegistration {
    std::wstring callbackPipe;                   // empty when the callback server is not set up
    std::function<intptr_t()> latestPipeHandle;  // 0 or -1 while none is reported
    int32_t authKey = 0;
};

class CTrayServiceClient {
public:
    // callTimeoutMs bounds every call, the open of a busy pipe included.
    CTrayServiceClient(std::wstring servicePipe, DWORD callTimeoutMs);
    ~CTrayServiceClient();
    CTrayServiceClient(const CTrayServiceClient&) = delete;
    CTrayServiceClient& operator=(const CTrayServiceClient&) = delete;

    // Opens and registers unless the transport is already open. True when it is open
    // afterwards, whatever the service answered to the registration.
    bool Connect(const TrayRegistration& registration);

    // SendMsg2Users with the exit message for the tray monitor windows; true when answered.
    bool SendExitToMonitors();
    // stopService; true when answered.
    bool StopService();

    // Closes the transport if a registration was attempted.
    void Close();

    bool IsOpen() const;

    struct Stack;

private:
    template <typename Call>
    bool Invoke(const wchar_t* name, Call call);

    std::wstring servicePipe_;
    DWORD callTimeoutMs_;
    std::unique_ptr<Stack> stack_;
    bool registrationAttempted_ = false;
};

}  // namespace traylink
