// The control manager driven with real mouse and paint messages on a real host window.
#include <gtest/gtest.h>

#include "probe_control.h"
#include "skin/paint_resources.h"
#include "skin_test_support.h"

using skin::kSomDisabled;
using skin::kSomVisible;
using skin::SomWndArgs;
using skintest::ProbeControl;
using skintest::Render;
using skintest::TestHost;

// The first control covers 10 to 59 in both directions and the second 40 to 89, so (45, 45) lies
// in both and (80, 80) only in the second.
TEST(Manager, FirstRegisteredControlIsOnTopForPaintingAndClicks) {
    TestHost host;
    ProbeControl top(0xFF0000), below(0x00FF00);
    top.Create(&host, SomWndArgs().At(10, 10).Sized(50, 50).WithId(1));
    below.Create(&host, SomWndArgs().At(40, 40).Sized(50, 50).WithId(2));

    auto canvas = Render(host);
    EXPECT_EQ(canvas.At(45, 45), 0xFF0000u);  // overlap
    EXPECT_EQ(canvas.At(80, 80), 0x00FF00u);
    EXPECT_EQ(canvas.At(5, 5), skintest::kHostBackground);

    host.Click(45, 45);
    EXPECT_EQ(top.downs, 1);
    EXPECT_EQ(below.downs, 0);
    // The control gets the point relative to its own corner: 45 - 10 = 35.
    EXPECT_EQ(top.lastPoint.x, 35);  // control coordinates
    EXPECT_EQ(top.lastPoint.y, 35);
}

// Both controls fill the same rectangle, so whatever the top one does not take must arrive at the
// one below.
TEST(Manager, DisabledOrHiddenControlLetsThePressThrough) {
    TestHost host;
    ProbeControl top, below;
    top.Create(&host, SomWndArgs().At(10, 10).Sized(50, 50).WithId(1).Disabled());
    below.Create(&host, SomWndArgs().At(10, 10).Sized(50, 50).WithId(2));
    host.Click(20, 20);
    EXPECT_EQ(top.downs, 0);
    EXPECT_EQ(below.downs, 1);

    // Enabled again but hidden, so this time visibility alone has to let the press through.
    top.Enable(true);
    top.Show(false);
    host.Click(20, 20);
    EXPECT_EQ(top.downs, 0);
    EXPECT_EQ(below.downs, 2);

    // Nothing under the pointer: the host sees the press itself.
    host.Click(300, 150);
    EXPECT_EQ(host.unclaimedPresses, 1);
}

// The control is built with claims off, so its OnLButtonDown returns false. It still counts the
// press, and the manager then passes the same press on to the host.
TEST(Manager, UnclaimedPressReachesTheHost) {
    TestHost host;
    ProbeControl passive(0xFF0000, false);
    passive.Create(&host, SomWndArgs().At(10, 10).Sized(50, 50).WithId(1));
    host.Click(20, 20);
    EXPECT_EQ(passive.downs, 1);
    EXPECT_EQ(host.unclaimedPresses, 1);
}

// Capture and hover are tracked separately: the captured control keeps getting moves while the
// pointer is outside, yet it is told when the pointer leaves and comes back.
TEST(Manager, CaptureGetsLeaveAndEnterAndEveryMove) {
    TestHost host;
    ProbeControl button;
    button.Create(&host, SomWndArgs().At(10, 10).Sized(50, 50).WithId(1));
    host.Mouse(WM_MOUSEMOVE, 20, 20);
    host.Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    ASSERT_EQ(host.CaptureControl(), &button);
    EXPECT_EQ(::GetCapture(), host.Handle());

    host.Mouse(WM_MOUSEMOVE, 200, 150);
    EXPECT_EQ(button.leaves, 1);
    EXPECT_EQ(host.HoverControl(), nullptr);
    host.Mouse(WM_MOUSEMOVE, 30, 30);
    EXPECT_EQ(button.enters, 2);
    EXPECT_EQ(host.HoverControl(), &button);
    // The moves at (20, 20), (200, 150) and (30, 30) all count, although the second lies outside
    // the control.
    EXPECT_EQ(button.moves, 3);

    host.Mouse(WM_LBUTTONUP, 30, 30);
    // The probe releases the capture from its own OnLButtonUp, and that must report the loss
    // exactly once and free the window's mouse capture too.
    EXPECT_EQ(button.captureLosses, 1);
    EXPECT_EQ(host.CaptureControl(), nullptr);
    EXPECT_NE(::GetCapture(), host.Handle());
}

TEST(Manager, PointerLeftOfTheClientAreaIsOutsideDuringCapture) {
    TestHost host;
    ProbeControl button;
    // Placed at the host's left edge, so a pointer to the left of the control has a negative x.
    button.Create(&host, SomWndArgs().Sized(50, 50).WithId(1));
    host.Mouse(WM_MOUSEMOVE, 5, 5);
    host.Mouse(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // x = -3 arrives as 65533 in the low word.
    ::SendMessageW(host.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, 5));
    EXPECT_EQ(button.leaves, 1);
    host.Mouse(WM_LBUTTONUP, 5, 5);
}

// A pointer that jumps off the host may send it no further mouse message, so the manager's timer
// has to compare the real cursor position. The host covers screen x 40 to 239 and y 40 to 139,
// which puts screen (60, 60) at client (20, 20).
TEST(Manager, TickNoticesThePointerLeavingTheHost) {
    TestHost host(200, 100, 40, 40, true);  // WindowFromPoint needs it on screen
    ProbeControl control;
    control.Create(&host, SomWndArgs().Sized(100, 100).WithId(1));

    ::SetCursorPos(60, 60);  // over the control
    // Sets the hover state by message, at the same place as the real cursor, so the first tick
    // finds nothing to change.
    host.Mouse(WM_MOUSEMOVE, 20, 20);
    ASSERT_EQ(host.HoverControl(), &control);
    ::SendMessageW(host.Handle(), WM_TIMER, skin::IDT_SOMWND_TICK, 0);
    EXPECT_EQ(control.leaves, 0);

    ::SetCursorPos(600, 500);  // outside the host window
    ::SendMessageW(host.Handle(), WM_TIMER, skin::IDT_SOMWND_TICK, 0);
    EXPECT_EQ(control.leaves, 1);
    EXPECT_EQ(host.HoverControl(), nullptr);
}

TEST(Manager, OtherTimersAreLeftToTheHost) {
    TestHost host;
    ProbeControl control;
    control.Create(&host, SomWndArgs().Sized(10, 10).WithId(1));
    LRESULT result = 0;
    // False means not handled, which leaves the message for the host's own handlers.
    EXPECT_FALSE(host.ProcessManagerMessage(host.Handle(), WM_TIMER, 77, 0, result));
    EXPECT_TRUE(host.ProcessManagerMessage(host.Handle(), WM_TIMER, skin::IDT_SOMWND_TICK, 0, result));
}

TEST(Manager, RedrawOffSuppressesSingleControlRepaints) {
    TestHost host;
    ProbeControl control;
    control.Create(&host, SomWndArgs().At(10, 10).Sized(20, 20).WithId(1));
    ::UpdateWindow(host.Handle());
    // Creating and showing may already have painted the control, so the checks compare with this
    // count rather than with zero.
    int before = control.paints;

    ::SendMessageW(host.Handle(), WM_SETREDRAW, FALSE, 0);
    control.Invalidate();
    EXPECT_EQ(control.paints, before);
    ::SendMessageW(host.Handle(), WM_SETREDRAW, TRUE, 0);
    control.Invalidate();
    EXPECT_EQ(control.paints, before + 1);  // painted at once through a window DC
}

// Between BeginDeferPaint and EndDeferPaint, repaints are only collected. The two Invalidate calls
// end in a single paint.
TEST(Manager, DeferredPaintWaitsForEndDeferPaint) {
    TestHost host(400, 200, 40, 40, true);  // a hidden window collects no update region
    ProbeControl control;
    control.Create(&host, SomWndArgs().At(10, 10).Sized(20, 20).WithId(1));
    ::UpdateWindow(host.Handle());
    int before = control.paints;
    host.BeginDeferPaint();
    control.Invalidate();
    control.Invalidate();
    EXPECT_EQ(control.paints, before);
    host.EndDeferPaint();
    EXPECT_EQ(control.paints, before + 1);
}

// The limits are inclusive: 1024 by 128 still goes through the back buffer, while one pixel more
// in either direction, or an opaque control, is painted without it.
TEST(Manager, BackBufferHoldsTransparentControlsUpTo1024By128) {
    struct Case {
        int width, height;
        bool transparent;
        bool usesBackBuffer;
    };
    const Case cases[] = {
        {1024, 128, true, true},
        {1025, 20, true, false},
        {100, 129, true, false},
        {100, 20, false, false},
    };
    for (const Case& c : cases) {
        // Larger than the biggest case, so the control's bottom right pixel, checked below, lies
        // within the client area.
        TestHost host(1100, 200, 0, 0);
        ProbeControl control;
        control.Create(&host, SomWndArgs().Sized(c.width, c.height).WithId(1));
        control.SetTransparent(c.transparent);
        auto canvas = Render(host);
        // The probe remembers the DC it was last painted with, which shows the route taken. The
        // pixel check then covers both routes.
        EXPECT_EQ(control.lastPaintDc == skin::BackBuffer(), c.usesBackBuffer) << c.width << "x" << c.height;
        EXPECT_EQ(canvas.At(c.width - 1, c.height - 1), 0xFF0000u) << "composed result reaches the target";
    }
}

// A hidden control can no longer cover its old place, so the background must be drawn there, and
// exactly once.
TEST(Manager, HidingATransparentControlPaintsTheBackgroundOverIt) {
    TestHost host;
    ProbeControl control;
    control.Create(&host, SomWndArgs().At(10, 10).Sized(20, 20).WithId(1));
    control.SetTransparent(true);
    ::UpdateWindow(host.Handle());
    int before = host.backgroundPaints;
    control.Show(false);
    EXPECT_EQ(host.backgroundPaints, before + 1);
    int paints = control.paints;
    control.Invalidate();  // hidden, not forced: left alone
    EXPECT_EQ(control.paints, paints);
    EXPECT_EQ(host.backgroundPaints, before + 1);
}

TEST(Manager, DestroyingTheHostDetachesEveryControl) {
    // Declared outside the inner block so that they outlive the host and can be examined after it
    // is gone.
    ProbeControl hovered, captured;
    {
        TestHost host;
        hovered.Create(&host, SomWndArgs().Sized(20, 20).WithId(1));
        captured.Create(&host, SomWndArgs().At(50, 0).Sized(20, 20).WithId(2));
        // The pointer and the capture both go to the second control, at x 50 to 69. The first is
        // merely registered and gets neither.
        host.Mouse(WM_MOUSEMOVE, 55, 5);
        host.Mouse(WM_LBUTTONDOWN, 55, 5, MK_LBUTTON);
        host.DestroyWindow();
        EXPECT_EQ(host.HostWindow(), nullptr);
        EXPECT_TRUE(host.Controls().empty());
    }
    for (ProbeControl* control : {&hovered, &captured}) {
        EXPECT_EQ(control->Manager(), nullptr);
        EXPECT_EQ(control->Style(), 0u);
        control->Show(true);  // reaches no window
        control->Invalidate();
    }
    // Destroying the host ends capture and hover with the usual notifications, once each, before
    // the control is detached.
    EXPECT_EQ(captured.captureLosses, 1);
    EXPECT_EQ(captured.leaves, 1);
}

// The control has both hover and capture when it is removed, so the manager must notify it of both
// losses and drop its own pointers to it.
TEST(Manager, RemovingTheCaptureControlEndsItsCapture) {
    TestHost host;
    ProbeControl control;
    control.Create(&host, SomWndArgs().Sized(20, 20).WithId(1));
    host.Mouse(WM_MOUSEMOVE, 5, 5);
    host.Mouse(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    host.RemoveWnd(&control);
    EXPECT_EQ(control.captureLosses, 1);
    EXPECT_EQ(control.leaves, 1);
    EXPECT_EQ(host.CaptureControl(), nullptr);
    EXPECT_EQ(host.HoverControl(), nullptr);
    EXPECT_TRUE(host.Controls().empty());
}
