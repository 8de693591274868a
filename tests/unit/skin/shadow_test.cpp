// The drop shadow as a real layered window: where it goes around its target, what its
// surface holds, when it renders again, and that it never takes activation.
#include "skin/shadow.h"

#include <gtest/gtest.h>

#include "resources/skin_image_ids.h"
#include "skin/som_skin.h"
#include "wine_test_environment.h"

namespace {

// Both helpers run through these initialisers, before the tests create any window or draw an
// image.
const bool kUnmanagedWindows = testsupport::UseUnmanagedWindows();
const bool kGdiplus = testsupport::UseGdiplus();

// Takes edges, not a size. A plain popup has no frame, so its window rectangle is exactly these
// edges. The caller destroys the window.
HWND MakeTarget(int left, int top, int right, int bottom) {
    return ::CreateWindowExW(0, L"STATIC", L"target", WS_POPUP | WS_VISIBLE, left, top, right - left,
                             bottom - top, nullptr, nullptr, nullptr, nullptr);
}

RECT WindowRect(HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

// Premultiplied BGRA of the shadow image's own pixel, drawn alone on a transparent surface.
uint32_t ImagePixel(int x, int y) {
    BITMAPINFO info = {};
    // The negative height makes the bitmap top-down, so row 0 is the top one and y * 210 + x finds
    // a pixel directly.
    info.bmiHeader = {sizeof(info.bmiHeader), 210, -143, 1, 32, BI_RGB};
    void* bits = nullptr;
    fw::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Declared after the bitmap and so destroyed before it; GDI does not delete a bitmap that is
    // still selected into a DC.
    fw::UniqueDc dc(::CreateCompatibleDC(nullptr));
    ::SelectObject(dc.get(), bitmap.get());
    skin::Skin().shadow.DrawFrame(dc.get(), 0, 0, 0);
    ::GdiFlush();
    return static_cast<uint32_t*>(bits)[y * 210 + x];
}

}  // namespace

// The shadow reaches 20 pixels past the target on each side: 100 - 20 = 80, 652 + 20 = 672, 466 +
// 20 = 486. Its surface is therefore 552 + 40 = 592 wide and 366 + 40 = 406 high.
TEST(Shadow, SurroundsItsTargetWithUnscaledCorners) {
    HWND target = MakeTarget(100, 100, 652, 466);
    ASSERT_NE(target, nullptr);
    skin::CShadow shadow;
    ASSERT_NE(shadow.Create(), nullptr) << ::GetLastError();
    const LONG exStyle = ::GetWindowLongW(shadow.Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    wchar_t cls[64] = {};
    ::GetClassNameW(shadow.Handle(), cls, 64);
    EXPECT_STREQ(cls, L"QTarvoInstallerShadowClass");

    ASSERT_TRUE(shadow.FollowWindow(target));
    const RECT r = WindowRect(shadow.Handle());
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right, 672);
    EXPECT_EQ(r.bottom, 486);
    ASSERT_TRUE(shadow.HasSurface());
    EXPECT_EQ(shadow.SurfaceWidth(), 592);
    EXPECT_EQ(shadow.SurfaceHeight(), 406);
    // The corners are the image's own 30-pixel corners; the right and bottom ones likewise.
    const POINT corners[] = {{0, 0}, {12, 14}, {29, 29}, {20, 5}};
    for (const POINT& p : corners) {
        EXPECT_EQ(shadow.SurfacePixel(p.x, p.y), ImagePixel(p.x, p.y)) << p.x << "," << p.y;
        // The same distances counted from the bottom right corner: (12, 14) compares surface pixel
        // (579, 391) with image pixel (197, 128). This holds only if the corners are copied
        // without scaling.
        EXPECT_EQ(shadow.SurfacePixel(591 - p.x, 405 - p.y), ImagePixel(209 - p.x, 142 - p.y))
            << p.x << "," << p.y;
    }
    // The top byte is alpha. Row 200 lies well below the 30-pixel corner, so this tests the
    // stretched edge.
    EXPECT_NE(shadow.SurfacePixel(25, 200) >> 24, 0u) << "the left edge is shaded";

    EXPECT_FALSE(shadow.FollowWindow(nullptr));
    ::DestroyWindow(target);
}

TEST(Shadow, RendersAgainOnlyWhenItsSizeChanges) {
    HWND target = MakeTarget(100, 100, 400, 300);
    skin::CShadow shadow;
    ASSERT_NE(shadow.Create(), nullptr);
    shadow.FollowWindow(target);
    // Create and the first FollowWindow may render more than once, so later checks count from
    // here.
    const int afterFirst = shadow.Renders();
    EXPECT_GE(afterFirst, 1);

    ::SetWindowPos(target, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The shadow does not track the target by itself here; each change of the target is followed
    // by this call.
    shadow.FollowWindow(target);
    EXPECT_EQ(shadow.Renders(), afterFirst) << "a move keeps the surface";
    // The same 20-pixel margin at the new place: 150 - 20 = 130 and 120 - 20 = 100.
    EXPECT_EQ(WindowRect(shadow.Handle()).left, 130);
    EXPECT_EQ(WindowRect(shadow.Handle()).top, 100);

    ::SetWindowPos(shadow.Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(shadow.Renders(), afterFirst) << "no render at a zero size";

    ::SetWindowPos(target, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    shadow.FollowWindow(target);
    EXPECT_GT(shadow.Renders(), afterFirst);
    // A new size needs a new surface: 500 + 40 = 540 by 400 + 40 = 440.
    EXPECT_EQ(shadow.SurfaceWidth(), 540);
    EXPECT_EQ(shadow.SurfaceHeight(), 440);
    ::DestroyWindow(target);
}

TEST(Shadow, LiesBelowItsTargetAndRefusesActivation) {
    HWND target = MakeTarget(100, 100, 400, 300);
    skin::CShadow shadow;
    ASSERT_NE(shadow.Create(), nullptr);
    shadow.FollowWindow(target);
    // GW_HWNDNEXT gives the next window down in the Z order, so nothing may lie between the target
    // and its shadow.
    EXPECT_EQ(::GetWindow(target, GW_HWNDNEXT), shadow.Handle()) << "directly below the target";
    EXPECT_EQ(::GetWindow(shadow.Handle(), GW_OWNER), nullptr);
    // MA_NOACTIVATE lets a click on the shadow pass without making it the active window.
    EXPECT_EQ(::SendMessageW(shadow.Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(shadow.Handle()),
                             MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    ::DestroyWindow(target);
}
