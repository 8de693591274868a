#include "traylink/tray_link.h"

#include <memory>
#include <mutex>

#include "framework/run_log.h"
#include "traylink/callback_server.h"
#include "traylink/pipe_names.h"
#include "traylink/thrift_output.h"
#include "traylink/tray_client.h"

namespace traylink {
namespace {

// Thrift's pipe objects must not be destroyed by static destructors (their threads would be
// joined while the loader lock is held), so the link lives on the heap between start and stop.
struct TrayLink {
    std::mutex lock;
    std::unique_ptr<CTrayCallbackServer> server;
    std::unique_ptr<CTrayServiceClient> client;
};

TrayLink& Link() {
    static TrayLink* link = [] {
        RouteThriftOutputToStepLog();
        return new TrayLink();
    }();
    return *link;
}

bool Request(int32_t authKey, bool (CTrayServiceClient::*request)()) {
    TrayLink& link = Link();
    std::lock_guard<std::mutex> hold(link.lock);
    if (!link.client)
        link.client = std::make_unique<CTrayServiceClient>(TrayServicePipeName(SystemVolumeSerial()),
                                                           kTrayCallTimeoutMs);
    TrayRegistration registration;
    registration.authKey = authKey;
    if (CTrayCallbackServer* server = link.server.get()) {
        registration.callbackPipe = server->PipeName();
        registration.latestPipeHandle = [server] { return server->LatestPipeHandle(); };
    }
    if (!link.client->Connect(registration)) return false;
    return (link.client.get()->*request)();
}

}  // namespace

void StartTrayLink() {
    TrayLink& link = Link();
    std::lock_guard<std::mutex> hold(link.lock);
    if (link.server) return;
    link.server = std::make_unique<CTrayCallbackServer>(
        CallbackPipeName(SystemVolumeSerial(), ::GetCurrentProcessId()));
    if (!link.server->Start()) {
        // Registrations then name no callback pipe, as after the server's stop.
        fw::LogStep(L"tray callback server not started");
        link.server.reset();
    }
}

void StopTrayLink() {
    TrayLink& link = Link();
    std::lock_guard<std::mutex> hold(link.lock);
    if (link.server) {
        link.server->Stop(kCallbackServerStopMs);
        link.server.reset();
    }
    if (link.client) {
        link.client->Close();
        link.client.reset();
    }
}

bool RequestMonitorsExit(int32_t authKey) {
    fw::LogStep(L"tray exit request");
    return Request(authKey, &CTrayServiceClient::SendExitToMonitors);
}

bool RequestServiceStop(int32_t authKey) {
    fw::LogStep(L"tray stop request");
    return Request(authKey, &CTrayServiceClient::StopService);
}

}  // namespace traylink
