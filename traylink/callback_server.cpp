#include "traylink/callback_server.h"

#include <thrift/concurrency/ThreadFactory.h>
#include <thrift/concurrency/ThreadManager.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TThreadPoolServer.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TPipe.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "system/xp_fallbacks.h"
#include "traylink/QTrayClient.h"
#include "traylink/callback_handler.h"
#include "traylink/callback_pipe_server.h"

namespace traylink {

using apache::thrift::TException;
using apache::thrift::concurrency::ThreadFactory;
using apache::thrift::concurrency::ThreadManager;
using apache::thrift::protocol::TBinaryProtocolFactory;
using apache::thrift::protocol::TProtocol;
using apache::thrift::server::TServerEventHandler;
using apache::thrift::server::TThreadPoolServer;
using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TBufferedTransportFactory;
using apache::thrift::transport::TPipe;
using apache::thrift::transport::TTransport;

namespace {

constexpr size_t kWorkerThreads = 4;
constexpr DWORD kStopSliceMs = 100;

void WriteServerEvent(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool IsRealHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

struct CTrayCallbackServer::State {
    std::atomic<intptr_t> latestHandle{0};
    std::mutex lock;
    std::set<HANDLE> connected;  // instances with a client, until that client's context ends
    std::shared_ptr<TThreadPoolServer> server;
    fw::UniqueHandleNull thread;
    // Set once the first pipe instance exists: an interrupt before that is lost, and the
    // accept that follows would wait for ever.
    fw::UniqueHandleNull listening{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    void ReportCreated(HANDLE pipe) {
        if (IsRealHandle(pipe)) latestHandle = reinterpret_cast<intptr_t>(pipe);
    }
    void AddConnected(HANDLE pipe) {
        if (!IsRealHandle(pipe)) return;
        std::lock_guard<std::mutex> hold(lock);
        connected.insert(pipe);
    }
    void DropConnected(HANDLE pipe) {
        std::lock_guard<std::mutex> hold(lock);
        connected.erase(pipe);
    }
    // Thrift's stop() only interrupts the accept: serve() still waits for every connected
    // client, and a client that keeps its pipe open would hold it forever. Cancelling the
    // pending reads and disconnecting ends those connections. The set lock keeps each handle
    // open while it is used here (a connection drops it before Thrift closes it).
    void CutOffConnected() {
        std::lock_guard<std::mutex> hold(lock);
        for (HANDLE pipe : connected) {
            ::CancelIoEx(pipe, nullptr);  // Vista on; on XP only the disconnect ends a client
            ::DisconnectNamedPipe(pipe);
        }
    }
};

namespace {

using State = CTrayCallbackServer::State;

// The link needs the handle of each listening instance for the registration, and the
// connected ones to cut them off at stop.
class CReportingPipeServer : public CCallbackPipeServer {
public:
    CReportingPipeServer(const std::wstring& name, std::shared_ptr<State> state)
        : CCallbackPipeServer(name, [state](HANDLE pipe) { state->ReportCreated(pipe); }),
          state_(std::move(state)) {}

    void listen() override {
        CCallbackPipeServer::listen();
        ::SetEvent(state_->listening.get());
    }

protected:
    std::shared_ptr<TTransport> acceptImpl() override {
        std::shared_ptr<TTransport> client = CCallbackPipeServer::acceptImpl();
        if (auto pipe = std::dynamic_pointer_cast<TPipe>(client)) state_->AddConnected(pipe->getPipeHandle());
        return client;
    }

private:
    std::shared_ptr<State> state_;
};

class CServerEvents : public TServerEventHandler {
public:
    explicit CServerEvents(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void preServe() override { WriteServerEvent("preServe()\n"); }
    void* createContext(std::shared_ptr<TProtocol>, std::shared_ptr<TProtocol>) override {
        WriteServerEvent("createContext()\n");
        return nullptr;
    }
    void deleteContext(void*, std::shared_ptr<TProtocol> input, std::shared_ptr<TProtocol>) override {
        WriteServerEvent("deleteContext()\n");
        auto buffered = std::dynamic_pointer_cast<TBufferedTransport>(input->getTransport());
        auto pipe = buffered ? std::dynamic_pointer_cast<TPipe>(buffered->getUnderlyingTransport()) : nullptr;
        if (pipe) state_->DropConnected(pipe->getPipeHandle());
    }
    void processContext(void*, std::shared_ptr<TTransport> transport) override {
        char line[64];
        std::snprintf(line, sizeof(line), "processContext(), 0x%x\n",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(transport.get())));
        WriteServerEvent(line);
    }

private:
    std::shared_ptr<State> state_;
};

DWORD WINAPI ServeThread(void* param) {
    auto* server = static_cast<TThreadPoolServer*>(param);
    try {
        server->serve();
    } catch (const TException& error) {
        fw::LogStep(L"tray callback server ended: %hs", error.what());
    } catch (const std::exception& error) {
        fw::LogStep(L"tray callback server ended: %hs", error.what());
    }
    return 0;
}

}  // namespace

CTrayCallbackServer::CTrayCallbackServer(std::wstring pipeName)
    : pipeName_(std::move(pipeName)), state_(std::make_shared<State>()) {}

CTrayCallbackServer::~CTrayCallbackServer() { Stop(0); }

bool CTrayCallbackServer::Start() {
    if (state_->thread) return true;
    try {
        // The name is claimed here, before the thread: when another process holds it, there
        // is no callback server at all.
        auto pipes = std::make_shared<CReportingPipeServer>(pipeName_, state_);
        if (!pipes->Claim()) return false;
        auto threads = ThreadManager::newSimpleThreadManager(kWorkerThreads);
        threads->threadFactory(std::make_shared<ThreadFactory>());
        threads->start();
        auto handler = std::make_shared<CTrayCallbackHandler>();
        state_->server =
            std::make_shared<TThreadPoolServer>(std::make_shared<qtray::QTrayClientProcessor>(handler), pipes,
                                                std::make_shared<TBufferedTransportFactory>(),
                                                std::make_shared<TBinaryProtocolFactory>(), threads);
        state_->server->setServerEventHandler(std::make_shared<CServerEvents>(state_));
    } catch (const std::exception& error) {
        fw::LogStep(L"tray callback server cannot be built: %hs", error.what());
        state_->server.reset();
        return false;
    }
    state_->thread.reset(::CreateThread(nullptr, 0, ServeThread, state_->server.get(), 0, nullptr));
    if (!state_->thread) {
        state_->server.reset();
        return false;
    }
    fw::LogStep(L"tray callback server started on %ls", pipeName_.c_str());
    return true;
}

void CTrayCallbackServer::Stop(DWORD waitMs) {
    if (!state_->thread) return;
    const DWORD started = ::GetTickCount();
    HANDLE startup[] = {state_->thread.get(), state_->listening.get()};
    ::WaitForMultipleObjects(2, startup, FALSE, waitMs);
    try {
        state_->server->stop();
    } catch (const std::exception& error) {
        fw::LogStep(L"tray callback server stop: %hs", error.what());
    }
    // Cut off again in every slice: a client may still have connected while stopping.
    DWORD waited = ::GetTickCount() - started;
    DWORD result = WAIT_TIMEOUT;
    do {
        state_->CutOffConnected();
        DWORD left = waited < waitMs ? waitMs - waited : 0;
        result = ::WaitForSingleObject(state_->thread.get(), left < kStopSliceMs ? left : kStopSliceMs);
        waited = ::GetTickCount() - started;
    } while (result == WAIT_TIMEOUT && waited < waitMs);

    if (result != WAIT_OBJECT_0) {
        // Ending the thread by force could leave a lock of the heap or of Thrift held for the
        // rest of the teardown; leaving it alone with its objects is the safe way out.
        fw::LogStep(L"tray callback server did not stop within %lu ms; abandoned", waitMs);
        new std::shared_ptr<State>(state_);  // deliberately never freed
        state_ = std::make_shared<State>();
        return;
    }
    state_->thread.reset();
    state_->server.reset();  // stops the worker pool; no client is left to wait for
    fw::LogStep(L"tray callback server stopped");
}

intptr_t CTrayCallbackServer::LatestPipeHandle() const { return state_->latestHandle; }

}  // namespace traylink
