/*
 * Gives tests a bitmap that GDI draws into through a DC while the same pixels are read directly
 * from memory.
 */
#include "canvas.h"

namespace testsupport {

Canvas::Canvas(int width, int height, uint32_t fill) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // With row 0 first and 32-bit pixels, which need no row padding, pixel (x, y) is at index y *
    // width + x.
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

// Right and bottom are exclusive, and the area must lie inside the canvas, since no index is
// checked. GDI may batch drawing calls, hence the flush before memory is read; At and AlphaAt do
// not flush.
bool Canvas::Contains(const RECT& area, uint32_t rgb) const {
    ::GdiFlush();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) == rgb) return true;
    return false;
}

}  // namespace testsupport
