#include "skin/som_bitmap_9part.h"

#include "skin/paint_resources.h"

namespace skin {

CSomBitmap9Part::CSomBitmap9Part(uint32_t source, int x1, int x2, int y1, int y2, uint16_t frameCount,
                                 uint8_t kind)
    : CSomBitmap(source, frameCount, kind, false), x1_(x1), x2_(x2), y1_(y1), y2_(y2) {}

void CSomBitmap9Part::DrawRow(HDC dc, int x, int y, int height, int sx, int srcY, int srcHeight,
                              int middleWidth) {
    int right = FrameWidth() - x2_;
    Blit(dc, x, y, x1_, height, sx, srcY, x1_, srcHeight);
    if (middleWidth != 0) Blit(dc, x + x1_, y, middleWidth, height, sx + x1_, srcY, x2_ - x1_, srcHeight);
    Blit(dc, x + x1_ + middleWidth, y, right, height, sx + x2_, srcY, right, srcHeight);
}

void CSomBitmap9Part::Draw(HDC dc, int x, int y, int width, int height, int frame) {
    if (!EnsureLoaded()) return;
    int fw = FrameWidth();
    int fh = FrameHeight();
    int sx = FrameOrigin(frame).x;
    int middleWidth = width - x1_ - (fw - x2_);
    int middleHeight = height - y1_ - (fh - y2_);

    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    fw::ScopedSelect select(SourceDC(), Handle());
    // Top and bottom rows keep their height (corners 1:1); the middle row stretches vertically.
    DrawRow(dc, x, y, y1_, sx, 0, y1_, middleWidth);
    if (middleHeight != 0) DrawRow(dc, x, y + y1_, middleHeight, sx, y1_, y2_ - y1_, middleWidth);
    DrawRow(dc, x, y + y1_ + middleHeight, fh - y2_, sx, y2_, fh - y2_, middleWidth);
}

}  // namespace skin
