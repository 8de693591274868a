/*
 * Gives the skin tests a real window that hosts controls, takes synthetic mouse input and records
 * what reaches it. Mouse messages go through SendMessage, so their effects are complete when the
 * call returns. Render has the host paint itself into a memory canvas and flushes GDI, so the
 * pixels can be read at once.
 */
#include "skin_test_support.h"

#include <gtest/gtest.h>

#include "wine_test_environment.h"

namespace skintest {
namespace {

const bool kGdiplus = testsupport::UseGdiplus();

COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

TestHost::TestHost(int width, int height, int x, int y, bool shown) {
    RECT rect = {x, y, x + width, y + height};
    Create(nullptr, &rect, L"skin test host", WS_POPUP | (shown ? WS_VISIBLE : 0), WS_EX_TOPMOST);
    ::UpdateWindow(Handle());
}

// Destroys the window while the members and overrides of TestHost still exist, since destruction
// sends messages back to it.
TestHost::~TestHost() { DestroyWindow(); }

void TestHost::DrawBackground(HDC dc, const RECT* rect) {
    ++backgroundPaints;
    fw::UniqueGdiObject brush(::CreateSolidBrush(ToColorRef(kHostBackground)));
    ::FillRect(dc, rect, static_cast<HBRUSH>(brush.get()));
}

LRESULT TestHost::Mouse(UINT message, int x, int y, WPARAM keys) {
    return ::SendMessageW(Handle(), message, keys, MAKELPARAM(x, y));
}

void TestHost::Click(int x, int y) {
    // The move comes first, as with a real mouse, so the control under the point is hovered before
    // the press.
    Mouse(WM_MOUSEMOVE, x, y);
    Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, y);
}

LRESULT TestHost::OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // Stored before the callback runs, so a handler already finds its own command in the list. The
    // low word is the control id, the high word the code.
    commands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
    if (onCommand) onCommand(commands.back());
    return 0;
}

Canvas Render(TestHost& host) {
    RECT client;
    ::GetClientRect(host.Handle(), &client);
    Canvas canvas(client.right, client.bottom);
    ::SendMessageW(host.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
    ::GdiFlush();
    return canvas;
}

}  // namespace skintest
