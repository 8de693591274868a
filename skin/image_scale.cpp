/*
 * Scales a strip of equal frames by copying the source pixels into memory and computing each
 * target pixel from its own frame alone. ScaleFrames reads the source first, derives the frame and
 * target sizes, then calls Sample once per target pixel with a point in frame coordinates. The
 * source bitmap is only read, and an empty handle reports a failure.
 */
#include "skin/image_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/unique_handle.h"

namespace skin {
namespace {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;  // top-down BGRA, premultiplied
    uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

// Fails unless the bitmap is 32 bits deep and GetDIBits delivers every row; out may already be
// changed by then.
bool ReadPixels(HBITMAP bitmap, Pixels& out) {
    BITMAP header = {};
    if (!::GetObjectW(bitmap, sizeof(header), &header) || header.bmBitsPixel != 32) return false;
    out.width = header.bmWidth;
    out.height = header.bmHeight;
    out.data.assign(static_cast<size_t>(out.width) * out.height, 0);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = out.width;
    // The negative height asks for top-down rows, so row 0 of data is the top one, as at()
    // expects.
    info.bmiHeader.biHeight = -out.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    fw::ScopedWindowDc screen(nullptr);
    const int rows = ::GetDIBits(screen.get(), bitmap, 0, out.height, out.data.data(), &info, DIB_RGB_COLORS);
    return rows == out.height;
}

// Bilinear sample of the frame [left, left + width) x [top, top + height) at a point given in
// frame coordinates (pixel centres at .5), clamped to the frame.
uint32_t Sample(const Pixels& source, int left, int top, int width, int height, double x, double y) {
    // Subtracting 0.5 turns pixel centres into whole indices. Scaling 16 pixels to 24 gives a step
    // of 2/3: target pixel 1 asks for x = 1.5 * 2/3 = 1.0, which becomes 0.5, halfway between
    // source pixels 0 and 1. Target pixel 0 would fall at -0.17 and is clamped to 0.
    x = std::min(std::max(x - 0.5, 0.0), width - 1.0);
    y = std::min(std::max(y - 0.5, 0.0), height - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // In the last column or row the neighbour is the pixel itself, so no read reaches the next
    // frame.
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const double fx = x - x0, fy = y - y0;
    const uint32_t p00 = source.at(left + x0, top + y0), p10 = source.at(left + x1, top + y0);
    const uint32_t p01 = source.at(left + x0, top + y1), p11 = source.at(left + x1, top + y1);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double c00 = (p00 >> shift) & 0xFF, c10 = (p10 >> shift) & 0xFF;
        const double c01 = (p01 >> shift) & 0xFF, c11 = (p11 >> shift) & 0xFF;
        const double top_ = c00 + (c10 - c00) * fx, bottom = c01 + (c11 - c01) * fx;
        const int value = static_cast<int>(top_ + (bottom - top_) * fy + 0.5);
        result |= static_cast<uint32_t>(std::min(std::max(value, 0), 255)) << shift;
    }
    return result;
}

}  // namespace

fw::UniqueBitmap ScaleFrames(HBITMAP source, int frameCount, bool vertical, int dpi) {
    Pixels pixels;
    if (frameCount < 1 || !ReadPixels(source, pixels)) return {};
    // Whole division: a 100-pixel strip of 3 frames has frames of 33, and the last column is not
    // used.
    const int frameWidth = vertical ? pixels.width : pixels.width / frameCount;
    const int frameHeight = vertical ? pixels.height / frameCount : pixels.height;
    const int scaledWidth = ::MulDiv(frameWidth, dpi, 96), scaledHeight = ::MulDiv(frameHeight, dpi, 96);
    if (frameWidth <= 0 || frameHeight <= 0 || scaledWidth <= 0 || scaledHeight <= 0) return {};
    // The strip is built from the rounded frame size, so frame n starts exactly at n *
    // scaledWidth. Three 15-pixel frames at 120 DPI become 19 each and 57 together, whereas
    // scaling the whole 45 would give 56.
    const int width = vertical ? scaledWidth : scaledWidth * frameCount;
    const int height = vertical ? scaledHeight * frameCount : scaledHeight;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    fw::UniqueBitmap scaled(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!scaled || !bits) return {};
    auto* target = static_cast<uint32_t*>(bits);
    const double stepX = static_cast<double>(frameWidth) / scaledWidth;
    const double stepY = static_cast<double>(frameHeight) / scaledHeight;
    for (int frame = 0; frame < frameCount; ++frame) {
        const int srcLeft = vertical ? 0 : frame * frameWidth, srcTop = vertical ? frame * frameHeight : 0;
        const int dstLeft = vertical ? 0 : frame * scaledWidth, dstTop = vertical ? frame * scaledHeight : 0;
        for (int y = 0; y < scaledHeight; ++y)
            for (int x = 0; x < scaledWidth; ++x)
                target[static_cast<size_t>(dstTop + y) * width + dstLeft + x] = Sample(
                    pixels, srcLeft, srcTop, frameWidth, frameHeight, (x + 0.5) * stepX, (y + 0.5) * stepY);
    }
    ::GdiFlush();
    return scaled;
}

}  // namespace skin
