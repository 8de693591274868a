/*
 * Sends the link's requests to a recording service, to no service and to a pipe that stays mute,
 * and calls the link's callback server as a client would. The fixture starts the link before a
 * test and stops it afterwards. A test with a fake service also stops the link itself, because the
 * fake is a local object and is destroyed before TearDown runs. Several tests measure time, to
 * tell a prompt end from one that ran into a limit.
 */
#include "traylink/tray_link.h"

#include <gtest/gtest.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TPipe.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "fake_tray_service.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "traylink/QTrayClient.h"

namespace traylink {
namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

constexpr int32_t kKey = 1234567;

// Some tests stop the link themselves and TearDown then stops it again, so StopTrayLink has to
// bear a second call.
class TrayLinkTest : public ::testing::Test {
protected:
    void SetUp() override { StartTrayLink(); }
    void TearDown() override { StopTrayLink(); }
};

TEST_F(TrayLinkTest, ExitRequestRegistersThenSendsTheExitMessage) {
    CFakeTrayService service;
    ASSERT_TRUE(RequestMonitorsExit(kKey));
    ASSERT_TRUE(RequestServiceStop(kKey));  // reuses the open transport: no second registration
    // Closes the link's connection while the fake still exists; otherwise the fake's destructor
    // would join a thread still serving this client.
    StopTrayLink();

    EXPECT_EQ(service.Names(),
              (std::vector<std::string>{"RegisterClient", "SetAuthKey", "SendMsg2Users", "stopService"}));
    const RecordedCalls& calls = service.calls;
    const DWORD pid = ::GetCurrentProcessId();
    EXPECT_EQ(calls.clientPipe, ToUtf8(CallbackPipeName(SystemVolumeSerial(), pid)));
    EXPECT_EQ(calls.pid, static_cast<int32_t>(pid));
    EXPECT_NE(calls.pipeHandle, 0);  // the callback server reported its listening instance
    EXPECT_NE(calls.pipeHandle, -1);
    EXPECT_EQ(calls.clientType, 1);
    EXPECT_EQ(calls.authPid, static_cast<int32_t>(pid));
    EXPECT_EQ(calls.authKey, kKey);
    EXPECT_EQ(calls.sessionFrom, -1);
    // The class name travels as UTF-16 bytes with its terminator: 18 characters and one zero make
    // 19 * 2 = 38 bytes. The length is passed explicitly because the string would otherwise end at
    // the first zero byte.
    EXPECT_EQ(calls.windowClass,
              std::string("Q\0T\0a\0r\0v\0o\0S\0a\0f\0e\0M\0o\0n\0C\0l\0a\0s\0s\0\0\0", 38));
    EXPECT_EQ(calls.windowName, "");
    EXPECT_EQ(calls.messageId, 74);
    EXPECT_EQ(calls.wParam, 0);
    EXPECT_EQ(calls.lParam, 0);
    EXPECT_EQ(calls.copyData.dwMsgID, 0x45584954);
    EXPECT_EQ(calls.copyData.dwBufferSize, 0);
    EXPECT_EQ(calls.copyData.blobBuffer, "");
}

// The request succeeds although the registration was refused, so its result tells of the request
// alone.
TEST_F(TrayLinkTest, RefusedRegistrationSkipsTheKeyButStillSendsTheRequest) {
    CFakeTrayService service(false);
    EXPECT_TRUE(RequestServiceStop(kKey));
    StopTrayLink();
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"RegisterClient", "stopService"}));
}

// Teardown stopped the callback server: the registration names no pipe and no handle.
TEST(TrayLinkWithoutCallbackServer, RegistersWithEmptyPipeAndNoHandle) {
    CFakeTrayService service;
    // Taken after the fake's constructor, whose 200 ms sleep would otherwise count towards the
    // limit.
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(RequestMonitorsExit(kKey));
    EXPECT_LT(MillisecondsSince(start), 1500);
    StopTrayLink();
    EXPECT_EQ(service.calls.clientPipe, "");
    EXPECT_EQ(service.calls.pipeHandle, 0);
}

// Each request tries the service's pipe once, and without a connection nothing registers, so
// nothing waits for the callback handle either.
TEST_F(TrayLinkTest, WithoutTrayServiceEachRequestTriesOnceAndRegistersNothing) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(::GetTempPathW(MAX_PATH, folder));
    // GetTempPathW ends the folder with a backslash, so the name is appended as it is. The old
    // file is deleted so that only this run's lines are counted.
    const std::wstring log = std::wstring(folder) + L"tray-link-steps.log";
    ::DeleteFileW(log.c_str());
    ASSERT_TRUE(fw::OpenRunLog(log));
    EXPECT_FALSE(RequestMonitorsExit(kKey));
    EXPECT_FALSE(RequestServiceStop(kKey));
    // Closed before the file is read back, so the count sees the finished log.
    fw::CloseRunLog();

    std::ifstream in(log.c_str(), std::ios::binary);
    const std::string steps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t attempts = 0;
    for (size_t at = steps.find("tray service not reachable"); at != std::string::npos;
         at = steps.find("tray service not reachable", at + 1))
        ++attempts;
    // Two requests with one attempt each make 2; a retry inside a request would raise the count.
    EXPECT_EQ(attempts, 2u) << steps;
    EXPECT_EQ(steps.find("RegisterClient"), std::string::npos) << steps;
}

// The server thread may not have listened yet; an interrupt before that would be lost.
TEST_F(TrayLinkTest, StopRightAfterStartDoesNotWaitForTheTimeLimit) {
    Clock::time_point start = Clock::now();
    StopTrayLink();
    // A stop whose interrupt was lost would use up the whole limit, so half of it separates the
    // two cases.
    EXPECT_LT(MillisecondsSince(start), static_cast<long long>(kCallbackServerStopMs) / 2);
}

// A service that accepts the connection and never reads or answers.
TEST_F(TrayLinkTest, SilentTrayServiceCostsOneTimeoutPerRequest) {
    // A client can open a pipe instance before the server calls ConnectNamedPipe, so the link
    // connects. Its short message fits the 4096-byte buffer, and the wait is for the answer.
    fw::UniqueFile pipe(::CreateNamedPipeW(TrayServicePipeName(SystemVolumeSerial()).c_str(),
                                           PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 4096,
                                           4096, 0, nullptr));
    ASSERT_TRUE(pipe);
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(RequestMonitorsExit(kKey));
    long long elapsed = MillisecondsSince(start);
    // The lower bound proves that the link waited for an answer instead of failing to connect; the
    // 100 ms allow for timer granularity.
    EXPECT_GE(elapsed, static_cast<long long>(kTrayCallTimeoutMs) - 100);
    EXPECT_LT(elapsed, static_cast<long long>(kTrayCallTimeoutMs) + 3000);
}

// Hands the transport back through the parameter so that the caller can close the connection or
// keep it open.
qtray::QTrayClientClient ConnectToCallbackPipe(
    std::shared_ptr<apache::thrift::transport::TTransport>& transport) {
    using namespace apache::thrift;
    const std::wstring name = CallbackPipeName(SystemVolumeSerial(), ::GetCurrentProcessId());
    // WaitNamedPipeW fails at once while no such pipe exists, so the sleep sets the pace: 50
    // rounds of 20 ms give the server about a second to start. If it never appears, open() below
    // throws and the test fails.
    for (int wait = 0; wait < 50 && !::WaitNamedPipeW(name.c_str(), 100); ++wait)
        ::Sleep(20);  // server thread starting
    auto pipe = std::make_shared<transport::TPipe>(ToUtf8(name));
    transport = std::make_shared<transport::TBufferedTransport>(pipe);
    transport->open();
    return qtray::QTrayClientClient(std::make_shared<protocol::TBinaryProtocol>(transport));
}

TEST_F(TrayLinkTest, CallbackServerGivesTheFixedAnswers) {
    std::shared_ptr<apache::thrift::transport::TTransport> transport;
    qtray::QTrayClientClient client = ConnectToCallbackPipe(transport);
    EXPECT_EQ(client.TestValueClient(41, 0), 41);
    EXPECT_TRUE(client.SetTrayIcon(5));
    EXPECT_TRUE(client.ShowBallon("t", "x", 1, 2));
    EXPECT_EQ(client.SkinMessageBox("t", "c", 0), 1);
    // Filled beforehand so that the empty result is known to come from the answer.
    std::string data = "left over";
    client.GetTrayData(data, "key");
    EXPECT_EQ(data, "");
    EXPECT_FALSE(client.HipsCreateNotifyWnd(1, ""));
    EXPECT_EQ(client.SetAuthKey(1, 2), 1);
    EXPECT_EQ(client.PostMessageW(1, 2, 3), 0);
    EXPECT_EQ(client.SendMessageW(1, 2, 3), 0);
    EXPECT_EQ(client.UDiskMessageToCli(1, "E:"), 1);
    EXPECT_EQ(client.ScanMessageToCli(1, qtray::QCopyData()), 1);
    transport->close();
}

// Thrift's own stop() would wait for this client for ever.
TEST_F(TrayLinkTest, StopEndsTheServerWhileAClientStaysConnected) {
    std::shared_ptr<apache::thrift::transport::TTransport> transport;
    qtray::QTrayClientClient client = ConnectToCallbackPipe(transport);
    // The answered call proves that the server is already serving this client when the stop
    // begins.
    EXPECT_EQ(client.TestValueClient(7, 0), 7);
    Clock::time_point start = Clock::now();
    StopTrayLink();
    EXPECT_LT(MillisecondsSince(start), static_cast<long long>(kCallbackServerStopMs));
}

}  // namespace
}  // namespace traylink
