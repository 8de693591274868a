#pragma once
// The server of this program's callback pipe (QTrayClient), which the tray service expects
// every registered client to offer. It runs a Thrift thread-pool server on its own thread,
// over pipe instances that only this user, the Administrators and SYSTEM may use.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace traylink {

class CTrayCallbackServer {
public:
    explicit CTrayCallbackServer(std::wstring pipeName);
    ~CTrayCallbackServer();
    CTrayCallbackServer(const CTrayCallbackServer&) = delete;
    CTrayCallbackServer& operator=(const CTrayCallbackServer&) = delete;

    const std::wstring& PipeName() const { return pipeName_; }

    // Claims the pipe name and starts the server thread; false when another process holds
    // the name or the thread cannot be created.
    bool Start();

    // Tells the server to stop, cuts off connected clients and waits up to waitMs for the
    // thread. A thread that does not end in time is abandoned with everything it uses.
    void Stop(DWORD waitMs);

    // The handle value of the instance that listens for the next client, the one created
    // last; 0 before the first one. Any thread.
    intptr_t LatestPipeHandle() const;

    struct State;  // shared with the server thread and Thrift's callbacks

private:
    std::wstring pipeName_;
    std::shared_ptr<State> state_;
};

}  // namespace traylink
