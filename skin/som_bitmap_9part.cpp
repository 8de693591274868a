/*
 * Draws a frame as a grid of three rows by three columns around a stretched centre. Draw works out
 * the middle sizes and selects the bitmap once; DrawRow then blits the three pieces of each row
 * from that selection.
 */
#include "skin/som_bitmap_9part.h"

#include "skin/dpi_scale.h"
#include "skin/paint_resources.h"

namespace skin {

CSomBitmap9Part::CSomBitmap9Part(uint32_t source, int x1, int x2, int y1, int y2, uint16_t frameCount,
                                 uint8_t kind)
    : CSomBitmap(source, frameCount, kind, false), x1_(x1), x2_(x2), y1_(y1), y2_(y2) {}

// Must run with the bitmap selected into the source DC, since Blit reads from there; sx is the
// frame's left edge in the strip.
void CSomBitmap9Part::DrawRow(HDC dc, int x, int y, int height, int sx, int srcY, int srcHeight,
                              int middleWidth) {
    // The splits are given at 96 DPI; the loaded image is at the screen's scale.
    const int x1 = Scale(x1_), x2 = Scale(x2_);
    int right = FrameWidth() - x2;
    Blit(dc, x, y, x1, height, sx, srcY, x1, srcHeight);
    if (middleWidth != 0) Blit(dc, x + x1, y, middleWidth, height, sx + x1, srcY, x2 - x1, srcHeight);
    Blit(dc, x + x1 + middleWidth, y, right, height, sx + x2, srcY, right, srcHeight);
}

void CSomBitmap9Part::Draw(HDC dc, int x, int y, int width, int height, int frame) {
    if (!EnsureLoaded()) return;
    int fw = FrameWidth();
    int fh = FrameHeight();
    int sx = FrameOrigin(frame).x;
    const int x1 = Scale(x1_), x2 = Scale(x2_), y1 = Scale(y1_), y2 = Scale(y2_);
    // For a 30 x 30 frame split at 10 and 20 both ways and drawn 100 x 50, the middle is 80 wide
    // and 30 high.
    int middleWidth = width - x1 - (fw - x2);
    int middleHeight = height - y1 - (fh - y2);

    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    fw::ScopedSelect select(SourceDC(), Handle());
    // Top and bottom rows keep their height (corners 1:1); the middle row stretches vertically.
    DrawRow(dc, x, y, y1, sx, 0, y1, middleWidth);
    // A negative middle height draws nothing, as Blit rejects it, but it still moves the bottom
    // row up so that it ends at y + height.
    if (middleHeight != 0) DrawRow(dc, x, y + y1, middleHeight, sx, y1, y2 - y1, middleWidth);
    DrawRow(dc, x, y + y1 + middleHeight, fh - y2, sx, y2, fh - y2, middleWidth);
}

}  // namespace skin
