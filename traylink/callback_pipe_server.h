#pragma once
// The callback pipe's server end for Thrift's servers, in place of Thrift's own pipe server,
// whose instances admit everyone and whose first instance may join a pipe that another
// process made. Here every instance admits only SYSTEM, the Administrators and this
// process's own user, and the first one must be the first of its name: no other process can
// hold the name beforehand or add instances that would answer our callers.
#include <windows.h>

#include <thrift/transport/TServerTransport.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/unique_handle.h"

namespace traylink {

// The descriptor of every instance, as security-descriptor text: a protected DACL granting
// full access to SYSTEM, the Administrators and the process's own user. Empty when the own
// user cannot be read.
std::wstring CallbackPipeSecurity();

class CCallbackPipeServer : public apache::thrift::transport::TServerTransport {
public:
    // onListening is told the handle of every instance that waits for a client, in order;
    // it is called on the thread that claims the name and then on the accepting thread.
    CCallbackPipeServer(std::wstring name, std::function<void(HANDLE)> onListening);
    ~CCallbackPipeServer() override;

    // Creates the first instance. False, with the step log saying why, when the name is
    // taken already or the instance cannot be made; the server must not serve then.
    bool Claim();

    bool isOpen() const override;
    void listen() override;     // claims the name unless Claim did; throws when it cannot
    void interrupt() override;  // ends a waiting accept, now or when it starts; any thread
    void close() override;

protected:
    std::shared_ptr<apache::thrift::transport::TTransport> acceptImpl() override;

private:
    // A new instance of the pipe; empty on failure, with GetLastError set.
    fw::UniqueFile CreateInstance(DWORD extraFlags) const;
    void SetListening(fw::UniqueFile pipe);

    std::wstring name_;
    std::function<void(HANDLE)> onListening_;
    std::vector<BYTE> security_;  // self-relative descriptor of every instance
    fw::UniqueFile listening_;    // the instance that waits for the next client
    fw::UniqueHandleNull connectDone_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    fw::UniqueHandleNull interrupted_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

}  // namespace traylink
