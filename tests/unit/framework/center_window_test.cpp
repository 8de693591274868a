// Centring over an owner, on the work area without one, and always inside the work area.
#include "framework/center_window.h"

#include <gtest/gtest.h>

#include "wine_test_environment.h"

namespace {

// Initialised at namespace scope, so the call is made before the tests create their windows.
const bool kUnmanagedWindows = testsupport::UseUnmanagedWindows();

HWND Popup(int x, int y, int width, int height, HWND owner, bool visible) {
    return ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y, width, height,
                             owner, nullptr, nullptr, nullptr);
}

// The expected positions are worked out from the current work area instead of fixed numbers, so
// the cases hold for other screen sizes and for a taskbar on any side.
RECT WorkArea() {
    RECT area;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

RECT RectOf(HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

TEST(CenterWindow, OverTheOwnerOrTheWorkAreaAndKeptInside) {
    const RECT area = WorkArea();
    struct Case {
        const char* what;
        // Also decides whether an owner is created at all: a rectangle without width means none.
        RECT owner;  // empty: no owner
        bool ownerVisible;
        POINT expectedTopLeft;
    };
    // The centred window is 200 by 100, hence the offsets of 100 and 50. Over the first owner,
    // whose centre is (300, 250), it lands at (200, 200). The last owner is centred 30 pixels past
    // the corner, which would put the left edge at right - 70, so it is pulled back to right -
    // 200.
    const Case cases[] = {
        {"over a visible owner", {100, 100, 500, 400}, true, {100 + 200 - 100, 100 + 150 - 50}},
        {"a hidden owner counts as none",
         {100, 100, 500, 400},
         false,
         {(area.left + area.right) / 2 - 100, (area.top + area.bottom) / 2 - 50}},
        {"no owner",
         {0, 0, 0, 0},
         false,
         {(area.left + area.right) / 2 - 100, (area.top + area.bottom) / 2 - 50}},
        {"an owner at the top-left corner",
         {area.left - 50, area.top - 50, area.left + 50, area.top + 50},
         true,
         {area.left, area.top}},
        {"an owner past the bottom-right corner",
         {area.right - 20, area.bottom - 20, area.right + 80, area.bottom + 80},
         true,
         {area.right - 200, area.bottom - 100}},
    };
    for (const Case& c : cases) {
        HWND owner = nullptr;
        if (c.owner.right > c.owner.left)
            owner = Popup(c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                          c.owner.bottom - c.owner.top, nullptr, c.ownerVisible);
        // Created hidden and away from the expected place, so the position checked below comes
        // from CenterWindow.
        HWND window = Popup(0, 0, 200, 100, owner, false);
        ASSERT_TRUE(fw::CenterWindow(window)) << c.what;
        const RECT r = RectOf(window);
        EXPECT_EQ(r.left, c.expectedTopLeft.x) << c.what;
        EXPECT_EQ(r.top, c.expectedTopLeft.y) << c.what;
        // Centring must move the window without resizing it.
        EXPECT_EQ(r.right - r.left, 200) << c.what;
        ::DestroyWindow(window);
        // The owner goes last, since destroying it first would take the owned window with it.
        if (owner) ::DestroyWindow(owner);
    }
    EXPECT_FALSE(fw::CenterWindow(nullptr));
}
