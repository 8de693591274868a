// The worker-thread template: its window lives on its own thread and ends with WM_QUIT.
#include "framework/worker_thread.h"

#include <gtest/gtest.h>

namespace {

class Echo : public fw::CSomWorkerThread<Echo> {
public:
    ~Echo() override { StopThread(INFINITE); }
    bool ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message == WM_CREATE) createdOn = ::GetCurrentThreadId();
        if (message != WM_APP) return false;
        handledOn = ::GetCurrentThreadId();
        result = 42;
        return true;
    }
    void OnThreadExit() override { exited = true; }

    DWORD createdOn = 0, handledOn = 0;
    bool exited = false;
};

TEST(WorkerThread, HandlesCommandsOnItsThreadAndEndsOnQuit) {
    Echo echo;
    ASSERT_TRUE(echo.StartThread());
    // The thread starts COM before its window: under a loaded Wine session that took over 1 s.
    for (int i = 0; i < 1000 && !echo.Window(); ++i) ::Sleep(10);
    ASSERT_NE(echo.Window(), nullptr);
    EXPECT_EQ(::SendMessageW(echo.Window(), WM_APP, 0, 0), 42);
    EXPECT_EQ(echo.handledOn, echo.ThreadId());
    EXPECT_EQ(echo.createdOn, echo.ThreadId());
    EXPECT_NE(echo.handledOn, ::GetCurrentThreadId());
    EXPECT_TRUE(echo.StopThread(5000));
    EXPECT_TRUE(echo.exited);
    EXPECT_EQ(echo.Window(), nullptr);
    EXPECT_FALSE(echo.IsThreadRunning());
}

}  // namespace
