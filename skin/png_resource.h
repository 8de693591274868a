#pragma once
// Decodes a "PNG" resource of the program's module into a 32-bit DIB section with
// premultiplied alpha (fully transparent pixels stay 0), ready for AlphaBlend. GDI+ must be
// loaded and started. Returns an empty handle when the resource is missing or undecodable.
#include <windows.h>

#include <cstdint>

#include "framework/unique_handle.h"

namespace skin {

fw::UniqueBitmap LoadPngResource(HMODULE module, uint32_t id);

}  // namespace skin
