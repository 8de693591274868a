#pragma once
// A skin image: one or more equally sized frames side by side (or stacked, when vertical)
// from a PNG resource, loaded on first use and drawn with per-pixel alpha. A missing image
// has frame size 0 x 0 and draws nothing; loading is tried again at the next use.
#include <windows.h>

#include <cstdint>

#include "framework/unique_handle.h"

namespace skin {

constexpr uint8_t kImagePng = 2;

class CSomBitmap {
public:
    CSomBitmap(uint32_t source, uint16_t frameCount = 1, uint8_t kind = kImagePng, bool vertical = false);
    virtual ~CSomBitmap() = default;
    CSomBitmap(const CSomBitmap&) = delete;
    CSomBitmap& operator=(const CSomBitmap&) = delete;

    // The frame stretched to width x height.
    virtual void Draw(HDC dc, int x, int y, int width, int height, int frame);
    // The frame stretched to width at its natural height.
    virtual void DrawH(HDC dc, int x, int y, int width, int frame);

    // True when the bitmap is loaded (now or before).
    bool EnsureLoaded();
    void DrawFrame(HDC dc, int x, int y, int frame);

    int FrameWidth();
    int FrameHeight();
    uint16_t FrameCount() const { return frameCount_; }
    bool HasAlpha();
    uint32_t Source() const { return source_; }

protected:
    // Top-left corner of a frame inside the bitmap.
    POINT FrameOrigin(int frame) const;
    // One piece from the bitmap (selected into SourceDC by the caller): copied 1:1 when the
    // sizes match, stretched otherwise. Pieces of zero or negative size draw nothing.
    void Blit(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight);
    HBITMAP Handle() const { return bitmap_.get(); }

private:
    uint32_t source_;
    fw::UniqueBitmap bitmap_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    uint16_t frameCount_;
    bool hasAlpha_ = false;
    uint8_t kind_;
    bool vertical_;
};

}  // namespace skin
