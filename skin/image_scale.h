#pragma once
// Skin images at the screen's scale: each frame of a strip resampled on its own (bilinear
// filtering of the premultiplied pixels, never across a frame's edge), so that a 96-DPI image
// drawn at 144 or 192 DPI stays smooth and its frames stay apart.
#include <windows.h>

#include "framework/unique_handle.h"

namespace skin {

// A 32-bit top-down DIB section holding source's frames, each scaled from w x h to
// MulDiv(w, dpi, 96) x MulDiv(h, dpi, 96). Null when source is not 32 bits per pixel or
// memory runs out; the caller then keeps the source.
fw::UniqueBitmap ScaleFrames(HBITMAP source, int frameCount, bool vertical, int dpi);

}  // namespace skin
