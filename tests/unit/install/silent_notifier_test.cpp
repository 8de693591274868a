// The silent notifier: its hidden window, the refused end of session, and the end of its loop
// five seconds after the worker reported that it is done.
#include "windows/silent_notifier.h"

#include <gtest/gtest.h>

#include "config/installer_config.h"
#include "install/progress.h"

namespace {

// Turns the shared configuration into a silent suite run for one test. The destructor also runs
// when an ASSERT leaves the test early; it sets both flags to false and does not restore earlier
// values.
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

    // FALSE as the answer to WM_QUERYENDSESSION asks Windows not to end the session.
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
    EXPECT_TRUE(notifier.IsBlocking());
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), FALSE) << "still refused while blocking";

    ::PostMessageW(window, install::WM_INSTALL_DONE, 0, 0);
    // The posted message waits in this thread's queue until RunLoop fetches it, so the five
    // seconds fall inside the measured time. The unsigned difference stays right if the tick count
    // wraps.
    const DWORD start = ::GetTickCount();
    EXPECT_TRUE(notifier.RunLoop());
    const DWORD elapsed = ::GetTickCount() - start;
    EXPECT_FALSE(notifier.IsBlocking());
    // The lower bound leaves 100 ms for the coarse tick count, the upper one leaves room for a
    // busy machine.
    EXPECT_GE(elapsed, 4900u);
    EXPECT_LT(elapsed, 15000u);
    notifier.Destroy();
    EXPECT_FALSE(::IsWindow(window));
}

TEST(SilentNotifier, OutsideASilentSuiteRunTheSessionMayEnd) {
    windows::CSilentMsgHanlder notifier;
    ASSERT_TRUE(notifier.Create());
    EXPECT_EQ(::SendMessageW(notifier.Window(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_FALSE(notifier.IsBlocking());
}

}  // namespace
