// Who may serve and use the callback pipe: the name is this program's alone, every instance
// admits only SYSTEM, the Administrators and the own user, and the handle reported for the
// registration is the instance that listens for the next client.
#include <aclapi.h>
#include <sddl.h>
#include <gtest/gtest.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TPipe.h>

#include <set>
#include <string>

#include "fake_tray_service.h"
#include "framework/unique_handle.h"
#include "traylink/QTrayClient.h"
#include "traylink/callback_server.h"
#include "traylink/tray_link.h"

namespace traylink {
namespace {

std::wstring TestPipeName(const wchar_t* purpose) {
    return L"\\\\.\\pipe\\vdb_callback_test_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + purpose;
}

HANDLE Squat(const std::wstring& name) {
    return ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES,
                              4096, 4096, 0, nullptr);
}

struct CallbackClient {
    explicit CallbackClient(const std::wstring& name) {
        using namespace apache::thrift;
        transport =
            std::make_shared<transport::TBufferedTransport>(std::make_shared<transport::TPipe>(ToUtf8(name)));
        transport->open();
        client = std::make_unique<qtray::QTrayClientClient>(
            std::make_shared<protocol::TBinaryProtocol>(transport));
    }
    ~CallbackClient() { transport->close(); }
    std::shared_ptr<apache::thrift::transport::TTransport> transport;
    std::unique_ptr<qtray::QTrayClientClient> client;
};

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(sid, &text)) return "?";
    fw::UniqueLocal owned(text);
    return text;
}

std::string WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD bytes = sizeof(sid);
    EXPECT_TRUE(::CreateWellKnownSid(type, nullptr, sid, &bytes));
    return SidText(sid);
}

std::string OwnUserSid() {
    fw::UniqueHandleNull token;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()));
    BYTE buffer[512];
    DWORD bytes = 0;
    EXPECT_TRUE(::GetTokenInformation(token.get(), TokenUser, buffer, sizeof(buffer), &bytes));
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

// The principals that the instance's DACL allows, each with full access; an ACE of another
// kind or with less access fails the test.
std::set<std::string> AllowedPrincipals(HANDLE pipe) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    fw::UniqueLocal owned(descriptor);
    std::set<std::string> allowed;
    if (!dacl) return {"no DACL: everyone"};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        EXPECT_TRUE(::GetAce(dacl, i, &ace));
        auto* allow = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allow->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(allow->Mask & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS));
        allowed.insert(SidText(&allow->SidStart));
    }
    EXPECT_EQ(allowed.size(), dacl->AceCount) << "one entry each";
    return allowed;
}

bool IsListening(HANDLE pipe) {
    DWORD available = 0;  // fails on an instance that has no client yet
    return !::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr);
}

TEST(CallbackPipe, NameHeldByAnotherPartyMeansNoCallbackServer) {
    const std::wstring name = TestPipeName(L"taken");
    fw::UniqueFile squatter(Squat(name));
    ASSERT_TRUE(squatter);
    CTrayCallbackServer server(name);
    EXPECT_FALSE(server.Start());
    EXPECT_EQ(server.LatestPipeHandle(), 0);
    server.Stop(1000);

    // The link then registers as without a callback server, never naming the taken pipe.
    fw::UniqueFile ownName(Squat(CallbackPipeName(SystemVolumeSerial(), ::GetCurrentProcessId())));
    ASSERT_TRUE(ownName);
    StartTrayLink();
    CFakeTrayService service;
    EXPECT_TRUE(RequestMonitorsExit(1));
    StopTrayLink();
    EXPECT_EQ(service.calls.clientPipe, "");
    EXPECT_EQ(service.calls.pipeHandle, 0);
}

TEST(CallbackPipe, ReportedHandleIsTheListeningInstanceWhichAdmitsOnlyThreePrincipals) {
    const std::wstring name = TestPipeName(L"listening");
    CTrayCallbackServer server(name);
    ASSERT_TRUE(server.Start());
    const std::set<std::string> expected = {WellKnownSid(WinLocalSystemSid),
                                            WellKnownSid(WinBuiltinAdministratorsSid), OwnUserSid()};
    for (int wait = 0; wait < 100 && !server.LatestPipeHandle(); ++wait) ::Sleep(20);
    const HANDLE first = reinterpret_cast<HANDLE>(server.LatestPipeHandle());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsListening(first));
    EXPECT_EQ(AllowedPrincipals(first), expected);
    {
        CallbackClient one(name);
        EXPECT_EQ(one.client->TestValueClient(3, 0), 3);  // accepted: the next instance exists
        const HANDLE next = reinterpret_cast<HANDLE>(server.LatestPipeHandle());
        EXPECT_NE(next, first);
        EXPECT_FALSE(IsListening(first)) << "the first instance has its client";
        EXPECT_TRUE(IsListening(next));
        EXPECT_EQ(AllowedPrincipals(next), expected);

        CallbackClient two(name);  // the reported instance takes the next client
        EXPECT_EQ(two.client->TestValueClient(4, 0), 4);
        EXPECT_FALSE(IsListening(next));
    }
    server.Stop(kCallbackServerStopMs);
}

}  // namespace
}  // namespace traylink
