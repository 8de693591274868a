/*
 * Draws a frame as a left cap, a stretched middle and a right cap, so that the ends keep their
 * shape at different widths.
 */
#include "skin/som_bitmap_3part.h"

#include "skin/dpi_scale.h"
#include "skin/paint_resources.h"

namespace skin {

CSomBitmapHorizen3Part::CSomBitmapHorizen3Part(uint32_t source, int x1, int x2, uint16_t frameCount,
                                               uint8_t kind)
    : CSomBitmap(source, frameCount, kind, false), x1_(x1), x2_(x2) {}

void CSomBitmapHorizen3Part::DrawH(HDC dc, int x, int y, int width, int frame) {
    if (!EnsureLoaded()) return;
    int fw = FrameWidth();
    int fh = FrameHeight();
    int sx = FrameOrigin(frame).x;
    // The splits are given at 96 DPI; the loaded image is at the screen's scale.
    const int x1 = Scale(x1_), x2 = Scale(x2_);
    int right = fw - x2;
    // A frame 30 wide split at 10 and 20, drawn 100 wide, leaves 100 - 10 - 10 = 80 for the
    // middle.
    int middleWidth = width - x1 - right;

    fw::ScopedSelect select(SourceDC(), Handle());
    Blit(dc, x, y, x1, fh, sx, 0, x1, fh);
    if (middleWidth != 0) Blit(dc, x + x1, y, middleWidth, fh, sx + x1, 0, x2 - x1, fh);
    // This starts at x + width - right, so the right cap ends at the requested width even when
    // middleWidth is negative.
    Blit(dc, x + x1 + middleWidth, y, right, fh, sx + x2, 0, right, fh);
}

}  // namespace skin
