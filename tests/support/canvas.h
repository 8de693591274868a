#pragma once
// Paint targets of the unit tests: what GDI really drew, pixel by pixel.
#include <windows.h>

#include <cstdint>

#include "framework/unique_handle.h"

namespace testsupport {

// A top-down 32-bit DIB section selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = 0x000000);
    HDC Dc() const { return dc_.get(); }
    // 0xRRGGBB of a pixel.
    uint32_t At(int x, int y) const;
    uint8_t AlphaAt(int x, int y) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // True when some pixel inside the rectangle has exactly this colour.
    bool Contains(const RECT& area, uint32_t rgb) const;

private:
    int width_;
    int height_;
    uint32_t* bits_ = nullptr;
    fw::UniqueBitmap bitmap_;  // before the DC: deleted after the DC let go of it
    fw::UniqueDc dc_;
};

}  // namespace testsupport
