#pragma once
// A skin image stretched horizontally in three pieces: left [0, x1) and right [x2, frame
// width) 1:1, the middle stretched; always at the frame's natural height.
#include "skin/som_bitmap.h"

namespace skin {

class CSomBitmapHorizen3Part : public CSomBitmap {
public:
    CSomBitmapHorizen3Part(uint32_t source, int x1, int x2, uint16_t frameCount = 1,
                           uint8_t kind = kImagePng);
    void DrawH(HDC dc, int x, int y, int width, int frame) override;

private:
    int x1_, x2_;
};

}  // namespace skin
