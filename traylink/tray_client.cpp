#include "traylink/tray_client.h"

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TPipe.h>
#include <thrift/transport/TTransportException.h>

#include "framework/run_log.h"
#include "traylink/QTrayService.h"
#include "traylink/call_deadline.h"
#include "traylink/text_utf8.h"

namespace traylink {

using apache::thrift::TApplicationException;
using apache::thrift::TException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TPipe;
using apache::thrift::transport::TTransportException;

namespace {

constexpr int kHandleWaits = 10;
constexpr DWORD kHandleWaitMs = 200;
constexpr int32_t kClientTypeInstaller = 1;
constexpr int32_t kMessageCopyData = 74;        // WM_COPYDATA
constexpr int32_t kExitMessageId = 0x45584954;  // "EXIT"
constexpr wchar_t kMonitorWindowClass[] = L"QTarvoSafeMonClass";

bool IsReported(intptr_t handle) { return handle != 0 && handle != -1; }

}  // namespace

struct CTrayServiceClient::Stack {
    std::shared_ptr<TPipe> pipe;
    std::shared_ptr<TBufferedTransport> transport;
    std::shared_ptr<qtray::QTrayServiceClient> client;
};

CTrayServiceClient::CTrayServiceClient(std::wstring servicePipe, DWORD callTimeoutMs)
    : servicePipe_(std::move(servicePipe)), callTimeoutMs_(callTimeoutMs) {}

CTrayServiceClient::~CTrayServiceClient() { Close(); }

bool CTrayServiceClient::IsOpen() const { return stack_ && stack_->transport->isOpen(); }

// Runs one call under the deadline. A transport or protocol failure leaves the stream at an
// unknown point, so the transport is closed and the next request starts afresh; an
// application exception is a complete answer and leaves it open.
template <typename Call>
bool CTrayServiceClient::Invoke(const wchar_t* name, Call call) {
    {
        // Disarmed at the end of this scope, before the transport (and its handle) may close.
        CCallDeadline deadline(stack_->pipe->getPipeHandle(), callTimeoutMs_);
        try {
            call();
            return true;
        } catch (const TApplicationException& error) {
            fw::LogStep(L"tray call %ls refused: %hs", name, error.what());
            return false;
        } catch (const TException& error) {
            fw::LogStep(L"tray call %ls failed%ls: %hs", name,
                        deadline.Expired() ? L" (no answer in time)" : L"", error.what());
        }
    }
    try {
        stack_->transport->close();
    } catch (const TException&) {
        // best effort: the pipe may be gone already
    }
    return false;
}

bool CTrayServiceClient::Connect(const TrayRegistration& registration) {
    if (!stack_) {
        auto stack = std::make_unique<Stack>();
        stack->pipe = std::make_shared<TPipe>(ToUtf8(servicePipe_));
        // A busy service pipe is waited for in whole seconds; one is enough for an idle service.
        stack->pipe->setConnTimeout(static_cast<long>((callTimeoutMs_ + 999) / 1000));
        stack->transport = std::make_shared<TBufferedTransport>(stack->pipe);
        stack->client =
            std::make_shared<qtray::QTrayServiceClient>(std::make_shared<TBinaryProtocol>(stack->transport));
        stack_ = std::move(stack);
    }
    if (IsOpen()) return true;

    registrationAttempted_ = true;
    try {
        stack_->transport->open();
    } catch (const TException& error) {
        fw::LogStep(L"tray service not reachable on %ls: %hs", servicePipe_.c_str(), error.what());
        return false;
    }

    // The service calls back on the pipe instance it is told about; without a callback server
    // nothing will ever be reported, so there is nothing to wait for.
    intptr_t handle = 0;
    if (registration.latestPipeHandle) {
        handle = registration.latestPipeHandle();
        for (int wait = 0; wait < kHandleWaits && !IsReported(handle); ++wait) {
            ::Sleep(kHandleWaitMs);
            handle = registration.latestPipeHandle();
        }
    }

    const std::string callbackPipe = ToUtf8(registration.callbackPipe);
    const int32_t processId = static_cast<int32_t>(::GetCurrentProcessId());
    qtray::QRegResult result;
    bool answered = Invoke(L"RegisterClient", [&] {
        stack_->client->RegisterClient(result, callbackPipe, processId, static_cast<int32_t>(handle),
                                       kClientTypeInstaller);
    });
    fw::LogStep(L"tray call RegisterClient(\"%ls\", %d, 0x%lx, %d): %ls", registration.callbackPipe.c_str(),
                processId, static_cast<unsigned long>(handle), kClientTypeInstaller,
                !answered               ? L"no answer"
                : result.iAccepted != 0 ? L"accepted"
                                        : L"refused");
    if (answered && result.iAccepted != 0) {
        int32_t reply = 0;
        bool keyAnswered = Invoke(
            L"SetAuthKey", [&] { reply = stack_->client->SetAuthKey(processId, registration.authKey); });
        fw::LogStep(L"tray call SetAuthKey(%d, <key>): %ls %d", processId,
                    keyAnswered ? L"answered" : L"no answer", reply);
    }
    return IsOpen();
}

bool CTrayServiceClient::SendExitToMonitors() {
    if (!IsOpen()) return false;
    qtray::QWndCopyData copyData;
    copyData.dwMsgID = kExitMessageId;
    copyData.dwBufferSize = 0;
    const std::string windowClass = Utf16LeBytesWithTerminator(kMonitorWindowClass);
    int32_t reply = 0;
    bool answered = Invoke(L"SendMsg2Users", [&] {
        reply =
            stack_->client->SendMsg2Users(-1, windowClass, std::string(), kMessageCopyData, 0, 0, copyData);
    });
    fw::LogStep(L"tray call SendMsg2Users(-1, \"%ls\", \"\", %d, 0, 0, {0x%08X, 0, \"\"}): %ls %d",
                kMonitorWindowClass, kMessageCopyData, kExitMessageId, answered ? L"answered" : L"no answer",
                reply);
    return answered;
}

bool CTrayServiceClient::StopService() {
    if (!IsOpen()) return false;
    bool stopped = false;
    bool answered = Invoke(L"stopService", [&] { stopped = stack_->client->stopService(); });
    fw::LogStep(L"tray call stopService(): %ls %d", answered ? L"answered" : L"no answer", stopped);
    return answered;
}

void CTrayServiceClient::Close() {
    if (!stack_) return;
    if (registrationAttempted_) {
        try {
            stack_->transport->close();
        } catch (const TException&) {
            // best effort at the end of the run
        }
    }
    stack_.reset();
}

}  // namespace traylink
