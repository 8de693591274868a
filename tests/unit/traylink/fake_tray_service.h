/*
 * Runs a Thrift server on a thread of its own and keeps what a client sends it in one
 * RecordedCalls, which the tests compare afterwards. CFakeTrayService owns the record, the server
 * and the thread, while the handler inside the server only refers to the record. Handler calls
 * arrive on the server thread, so writing the record and copying the names both take its mutex.
 * The remaining fields are read directly, which needs the client's calls to have ended.
 */
#pragma once
// A local tray service for the link's tests: a real Thrift server of QTrayService on the
// tray service's pipe that records every call it receives.
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TSimpleServer.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TPipeServer.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "traylink/QTrayService.h"
#include "traylink/pipe_names.h"
#include "traylink/text_utf8.h"

namespace traylink {

struct RecordedCalls {
    std::mutex lock;
    std::vector<std::string> names;
    std::string clientPipe;
    int32_t pid = 0, pipeHandle = 0, clientType = 0, authPid = 0, authKey = 0;
    // wParam and lParam start at 1 because the expected value is 0: a 0 in the record then proves
    // that the call delivered it.
    int32_t sessionFrom = 0, messageId = 0, wParam = 1, lParam = 1;
    std::string windowClass, windowName;
    qtray::QWndCopyData copyData;
};

// A method not overridden here is answered by the Null base and leaves no name in the record.
class CRecordingTrayService : public qtray::QTrayServiceNull {
public:
    CRecordingTrayService(RecordedCalls& calls, bool accept) : calls_(calls), accept_(accept) {}

    void RegisterClient(qtray::QRegResult& result, const std::string& pipe, int32_t pid, int32_t handle,
                        int32_t type) override {
        std::lock_guard<std::mutex> hold(calls_.lock);
        calls_.names.push_back("RegisterClient");
        calls_.clientPipe = pipe;
        calls_.pid = pid;
        calls_.pipeHandle = handle;
        calls_.clientType = type;
        result.iResult = 1;
        // A refusal changes iAccepted alone; iResult stays 1, so a client has to look at iAccepted
        // to notice it.
        result.iAccepted = accept_ ? 1 : 0;
    }
    int32_t SetAuthKey(int32_t pid, int32_t key) override {
        std::lock_guard<std::mutex> hold(calls_.lock);
        calls_.names.push_back("SetAuthKey");
        calls_.authPid = pid;
        calls_.authKey = key;
        return 1;
    }
    bool stopService() override {
        std::lock_guard<std::mutex> hold(calls_.lock);
        calls_.names.push_back("stopService");
        return true;
    }
    int32_t SendMsg2Users(int32_t from, const std::string& windowClass, const std::string& window, int32_t id,
                          int32_t wParam, int32_t lParam, const qtray::QWndCopyData& copyData) override {
        std::lock_guard<std::mutex> hold(calls_.lock);
        calls_.names.push_back("SendMsg2Users");
        calls_.sessionFrom = from;
        calls_.windowClass = windowClass;
        calls_.windowName = window;
        calls_.messageId = id;
        calls_.wParam = wParam;
        calls_.lParam = lParam;
        calls_.copyData = copyData;
        return 1;
    }

private:
    RecordedCalls& calls_;
    bool accept_;
};

// Serves one client at a time until destroyed; the link's client must be closed first.
class CFakeTrayService {
public:
    explicit CFakeTrayService(bool acceptRegistration = true) {
        using namespace apache::thrift;
        server_ = std::make_shared<server::TSimpleServer>(
            std::make_shared<qtray::QTrayServiceProcessor>(
                std::make_shared<CRecordingTrayService>(calls, acceptRegistration)),
            std::make_shared<transport::TPipeServer>(ToUtf8(TrayServicePipeName(SystemVolumeSerial()))),
            std::make_shared<transport::TBufferedTransportFactory>(),
            std::make_shared<protocol::TBinaryProtocolFactory>());
        // serve() blocks until stop() is called, so it needs its own thread, started only once
        // server_ is set.
        thread_ = std::thread([this] { server_->serve(); });
        ::Sleep(200);  // the first pipe instance exists once serve() has listened
    }
    ~CFakeTrayService() {
        // Joining here keeps the server thread from using the server or the record while the
        // members are destroyed.
        server_->stop();
        thread_.join();
    }

    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> hold(calls.lock);
        return calls.names;
    }

    // Declared before server_ and so destroyed after it, because the handler keeps a reference to
    // this record.
    RecordedCalls calls;

private:
    std::shared_ptr<apache::thrift::server::TSimpleServer> server_;
    std::thread thread_;
};

}  // namespace traylink
