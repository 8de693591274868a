#include "skin/dpi_scale.h"

namespace skin {
namespace {

constexpr int kBaseDpi = 96;

int ReadScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

int SkinDpi() {
    static const int dpi = ReadScreenDpi();
    return dpi;
}

int Scale(int pixels) { return ::MulDiv(pixels, SkinDpi(), kBaseDpi); }

}  // namespace skin
