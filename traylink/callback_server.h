#pragma once
// The server of this program's callback pipe (QTrayClient), which the tray service expects
// every registered client to offer. It runs a Thrift thread-pool server on its own thread.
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

    // Starts the server thread; false when the thread cannot be created.
    bool Start();

    // Tells the server to stop, cuts off connected clients and waits up to waitMs for the
    // thread. A thread that does not end in time is abandoned with everything it uses.
    void Stop(DWORD waitMs);

    // The handle value of the pipe instance created last; 0 before the first one. Any thread.
    intptr_t LatestPipeHandle() const;

    struct State;  // shared with the server thread and Thrift's callbacks

private:
    std::wstring pipeName_;
    std::shared_ptr<State> state_;
};

}  // namespace traylink
