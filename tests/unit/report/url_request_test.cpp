#include "report/url_request.h"

#include <gtest/gtest.h>

#include "loopback_http_server.h"

namespace {

using Answer = LoopbackHttpServer::Answer;
using report::kRequestStillRunning;

TEST(UrlRequest, AnyAnswerOfTheServerCountsAsSent) {
    for (Answer answer : {Answer::kOk, Answer::kNotFound}) {
        LoopbackHttpServer server(answer);
        ASSERT_TRUE(server.listening());
        EXPECT_EQ(report::SendUrlWithTimeout(server.Url(L"/with/callback?x=1"), 4000), S_OK);
        EXPECT_EQ(report::SendUrlWithoutCallback(server.Url(L"/without?y=2"), 4000), S_OK);
        EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/with/callback?x=1", "/without?y=2"}));
    }
}

TEST(UrlRequest, EveryRequestReachesTheServerAfresh) {
    LoopbackHttpServer server;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(report::SendUrlWithoutCallback(server.Url(L"/same"), 4000), S_OK);
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(UrlRequest, NoServerFailsWithoutWaitingOut) {
    unsigned short port;
    {
        LoopbackHttpServer gone;
        port = gone.port();
    }
    std::wstring url = L"http://localhost:" + std::to_wstring(port) + L"/nobody";
    DWORD start = ::GetTickCount();
    HRESULT result = report::SendUrlWithTimeout(url, 4000);
    EXPECT_TRUE(FAILED(result)) << std::hex << result;
    EXPECT_NE(result, kRequestStillRunning);
    EXPECT_LT(::GetTickCount() - start, 4000u);
}

// A server that takes the request and never answers: the caller gets control back when its
// wait ends, however long the request thread stays blocked.
TEST(UrlRequest, AServerThatNeverAnswersCostsOnlyTheWait) {
    LoopbackHttpServer server(Answer::kNever);
    struct Case {
        bool withCallback;
        DWORD waitMs;
    } cases[] = {{true, 4000}, {false, 1500}};
    for (const Case& c : cases) {
        DWORD start = ::GetTickCount();
        HRESULT result = c.withCallback ? report::SendUrlWithTimeout(server.Url(L"/never"), c.waitMs)
                                        : report::SendUrlWithoutCallback(server.Url(L"/never"), c.waitMs);
        DWORD elapsed = ::GetTickCount() - start;
        EXPECT_EQ(result, kRequestStillRunning);
        EXPECT_GE(elapsed + 50, c.waitMs);
        EXPECT_LT(elapsed, c.waitMs + 1000);
    }
    EXPECT_TRUE(server.WaitForRequests(2, 1000));
}

// A server that keeps sending a byte at a time: the callback cuts the download off at its
// 3-second deadline, well before the caller's wait runs out.
TEST(UrlRequest, TheCallbackCutsASlowDownloadOffAtItsDeadline) {
    LoopbackHttpServer server(Answer::kTrickle);
    DWORD start = ::GetTickCount();
    HRESULT result = report::SendUrlWithTimeout(server.Url(L"/slow"), 8000);
    DWORD elapsed = ::GetTickCount() - start;
    EXPECT_EQ(result, E_ABORT) << std::hex << result;
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LT(elapsed, 7000u);
}

}  // namespace
