/*
 * Loads a strip of frames from a PNG resource on first use, scales it to the skin's DPI and draws
 * single frames from it. The drawing and size methods call EnsureLoaded first, so the frame sizes
 * they use are those of the scaled bitmap. Drawing then selects the bitmap into the source DC,
 * finds the frame's corner with FrameOrigin and leaves the choice of GDI call to Blit.
 */
#include "skin/som_bitmap.h"

#include "framework/app_module.h"
#include "skin/dpi_scale.h"
#include "skin/image_scale.h"
#include "skin/paint_resources.h"
#include "skin/png_resource.h"

namespace skin {

// A frame count of 0 becomes 1, because EnsureLoaded divides by it.
CSomBitmap::CSomBitmap(uint32_t source, uint16_t frameCount, uint8_t kind, bool vertical)
    : source_(source), frameCount_(frameCount ? frameCount : 1), kind_(kind), vertical_(vertical) {}

bool CSomBitmap::EnsureLoaded() {
    if (bitmap_) return true;
    if (kind_ != kImagePng) return false;
    bitmap_ = LoadPngResource(fw::Module().Instance(), source_);
    BITMAP header = {};
    if (!bitmap_ || !::GetObjectW(bitmap_.get(), sizeof(header), &header)) {
        bitmap_.reset();
        frameWidth_ = frameHeight_ = 0;
        return false;
    }
    hasAlpha_ = header.bmBitsPixel == 32;
    if (hasAlpha_ && SkinDpi() != 96) {
        // If scaling fails, the unscaled bitmap stays in use. After a success the header must be
        // read again, or the frame sizes below would describe the old bitmap.
        if (fw::UniqueBitmap scaled = ScaleFrames(bitmap_.get(), frameCount_, vertical_, SkinDpi())) {
            bitmap_ = std::move(scaled);
            ::GetObjectW(bitmap_.get(), sizeof(header), &header);
        }
    }
    // An 80 x 20 strip of 4 frames side by side gives frames of 20 x 20, and frame 2 then starts
    // at x = 40.
    frameWidth_ = vertical_ ? header.bmWidth : header.bmWidth / frameCount_;
    frameHeight_ = vertical_ ? header.bmHeight / frameCount_ : header.bmHeight;
    return true;
}

int CSomBitmap::FrameWidth() {
    EnsureLoaded();
    return frameWidth_;
}

int CSomBitmap::FrameHeight() {
    EnsureLoaded();
    return frameHeight_;
}

bool CSomBitmap::HasAlpha() {
    EnsureLoaded();
    return hasAlpha_;
}

POINT CSomBitmap::FrameOrigin(int frame) const {
    return vertical_ ? POINT{0, frame * frameHeight_} : POINT{frame * frameWidth_, 0};
}

void CSomBitmap::Blit(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                      int srcHeight) {
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
    HDC source = SourceDC();
    if (hasAlpha_) {
        // The constant alpha of 255 leaves the blending to the pixels' own alpha; AC_SRC_ALPHA
        // expects premultiplied colours.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, x, y, width, height, source, srcX, srcY, srcWidth, srcHeight, blend);
    } else if (width == srcWidth && height == srcHeight) {
        ::BitBlt(dc, x, y, width, height, source, srcX, srcY, SRCCOPY);
    } else {
        ::SetStretchBltMode(dc, HALFTONE);
        ::SetBrushOrgEx(dc, 0, 0, nullptr);
        ::StretchBlt(dc, x, y, width, height, source, srcX, srcY, srcWidth, srcHeight, SRCCOPY);
    }
}

void CSomBitmap::DrawFrame(HDC dc, int x, int y, int frame) {
    if (!EnsureLoaded()) return;
    // Blit reads from the source DC, so the bitmap has to stay selected until it returns.
    fw::ScopedSelect select(SourceDC(), bitmap_.get());
    POINT origin = FrameOrigin(frame);
    Blit(dc, x, y, frameWidth_, frameHeight_, origin.x, origin.y, frameWidth_, frameHeight_);
}

void CSomBitmap::Draw(HDC dc, int x, int y, int width, int height, int frame) {
    if (!EnsureLoaded()) return;
    fw::ScopedSelect select(SourceDC(), bitmap_.get());
    POINT origin = FrameOrigin(frame);
    Blit(dc, x, y, width, height, origin.x, origin.y, frameWidth_, frameHeight_);
}

void CSomBitmap::DrawH(HDC dc, int x, int y, int width, int frame) {
    // Draw is virtual, so a class that overrides only Draw gets its own stretching here too.
    Draw(dc, x, y, width, FrameHeight(), frame);
}

}  // namespace skin
