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
    Mouse(WM_MOUSEMOVE, x, y);
    Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, y);
}

LRESULT TestHost::OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    commands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
    if (onCommand) onCommand(commands.back());
    return 0;
}

Canvas::Canvas(int width, int height, uint32_t fill) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<uint32_t*>(bits);
    dc_.reset(::CreateCompatibleDC(nullptr));
    ::SelectObject(dc_.get(), bitmap_.get());
    for (int i = 0; i < width * height; ++i) bits_[i] = fill;
}

uint32_t Canvas::At(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
uint8_t Canvas::AlphaAt(int x, int y) const { return static_cast<uint8_t>(bits_[y * width_ + x] >> 24); }

bool Canvas::Contains(const RECT& area, uint32_t rgb) const {
    ::GdiFlush();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) == rgb) return true;
    return false;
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
