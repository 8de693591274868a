// The silent notifier: its hidden window, the refused end of session, and the end of its loop
// five seconds after the worker reported that it is done.
#include "windows/silent_notifier.h"

#include <gtest/gtest.h>

#include "config/installer_config.h"
#include "install/progress.h"

namespace {

class SilentRunScope {
public:
    SilentRunScope() {
        config::Config().silent = true;
        config::Config().suiteInstalled = true;
    }
    ~SilentRunScope() {
        config::Config().silent = false;
        config::Config().suiteInstalled = false;
    }
};

TEST(SilentNotifier, RefusesTheEndOfTheSessionUntilDoneAndEndsFiveSecondsLater) {
    SilentRunScope silent;
    windows::CSilentMsgHanlder notifier;
    ASSERT_TRUE(notifier.Create()) << ::GetLastError();
    HWND window = notifier.Window();
    ASSERT_TRUE(::IsWindow(window));
    EXPECT_FALSE(::IsWindowVisible(window));

    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
    EXPECT_TRUE(notifier.IsBlocking());
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), FALSE) << "still refused while blocking";

    ::PostMessageW(window, install::WM_INSTALL_DONE, 0, 0);
    const DWORD start = ::GetTickCount();
    EXPECT_TRUE(notifier.RunLoop());
    const DWORD elapsed = ::GetTickCount() - start;
    EXPECT_FALSE(notifier.IsBlocking());
    EXPECT_GE(elapsed, 4900u);
    EXPECT_LT(elapsed, 15000u);
    notifier.Destroy();
    EXPECT_FALSE(::IsWindow(window));
}

// Deployment tools end programs with WM_CLOSE: refused while the update runs, and once it is
// done the loop ends at once instead of five seconds later.
TEST(SilentNotifier, ACloseIsRefusedUntilDoneAndThenEndsTheLoop) {
    SilentRunScope silent;
    windows::CSilentMsgHanlder notifier;
    ASSERT_TRUE(notifier.Create());
    HWND window = notifier.Window();
    EXPECT_EQ(::SendMessageW(window, WM_CLOSE, 0, 0), 0);
    ASSERT_TRUE(::IsWindow(window)) << "closed while the installation runs";

    ::PostMessageW(window, install::WM_INSTALL_DONE, 0, 0);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    const DWORD start = ::GetTickCount();
    EXPECT_TRUE(notifier.RunLoop());
    EXPECT_LT(::GetTickCount() - start, 4000u);
    EXPECT_TRUE(::IsWindow(window)) << "destroyed only by Destroy";
    notifier.Destroy();
}

// However the window goes while the loop runs, the loop does not wait for a timer or a
// message that can no longer come.
HWND g_vanishingWindow = nullptr;
bool g_safetyFired = false;

void CALLBACK DestroyVanishingWindow(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ::DestroyWindow(g_vanishingWindow);
}

void CALLBACK EndHungLoop(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    g_safetyFired = true;
    ::PostQuitMessage(0);
}

TEST(SilentNotifier, TheLoopEndsWhenItsWindowIsGone) {
    SilentRunScope silent;
    windows::CSilentMsgHanlder notifier;
    ASSERT_TRUE(notifier.Create());
    g_vanishingWindow = notifier.Window();
    g_safetyFired = false;
    const UINT_PTR destroy = ::SetTimer(nullptr, 0, 200, &DestroyVanishingWindow);
    const UINT_PTR safety = ::SetTimer(nullptr, 0, 15000, &EndHungLoop);
    EXPECT_TRUE(notifier.RunLoop());
    ::KillTimer(nullptr, destroy);
    ::KillTimer(nullptr, safety);
    EXPECT_FALSE(g_safetyFired) << "the loop went on without its window";
    EXPECT_FALSE(::IsWindow(g_vanishingWindow));
    notifier.Destroy();
}

TEST(SilentNotifier, OutsideASilentSuiteRunTheSessionMayEnd) {
    windows::CSilentMsgHanlder notifier;
    ASSERT_TRUE(notifier.Create());
    EXPECT_EQ(::SendMessageW(notifier.Window(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_FALSE(notifier.IsBlocking());
}

}  // namespace
