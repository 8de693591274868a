#pragma once
// A skin image stretched in nine pieces: corners 1:1, edges in one direction, the centre in
// both. Columns of a frame are [0, x1), [x1, x2), [x2, frame width); rows likewise with y1, y2.
#include "skin/som_bitmap.h"

namespace skin {

class CSomBitmap9Part : public CSomBitmap {
public:
    CSomBitmap9Part(uint32_t source, int x1, int x2, int y1, int y2, uint16_t frameCount = 1,
                    uint8_t kind = kImagePng);
    void Draw(HDC dc, int x, int y, int width, int height, int frame) override;

private:
    // One row of three pieces: source rows [srcY, srcY + srcHeight) drawn at y, height tall.
    void DrawRow(HDC dc, int x, int y, int height, int sx, int srcY, int srcHeight, int middleWidth);

    int x1_, x2_, y1_, y2_;
};

}  // namespace skin
