#include "skin/som_bitmap_3part.h"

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
    int right = fw - x2_;
    int middleWidth = width - x1_ - right;

    fw::ScopedSelect select(SourceDC(), Handle());
    Blit(dc, x, y, x1_, fh, sx, 0, x1_, fh);
    if (middleWidth != 0) Blit(dc, x + x1_, y, middleWidth, fh, sx + x1_, 0, x2_ - x1_, fh);
    Blit(dc, x + x1_ + middleWidth, y, right, fh, sx + x2_, 0, right, fh);
}

}  // namespace skin
