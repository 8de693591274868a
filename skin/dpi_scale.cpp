/*
 * Scales pixel sizes designed for 96 dpi to the screen's resolution.
 */
#include "skin/dpi_scale.h"

#include "framework/unique_handle.h"

namespace skin {
namespace {

constexpr int kBaseDpi = 96;

int ReadScreenDpi() {
    fw::ScopedWindowDc screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

int SkinDpi() {
    // Read once, so later changes of the resolution go unnoticed.
    static const int dpi = ReadScreenDpi();
    return dpi;
}

// At 144 dpi, 10 pixels become 15; MulDiv rounds to the nearest.
int Scale(int pixels) { return ::MulDiv(pixels, SkinDpi(), kBaseDpi); }

}  // namespace skin
