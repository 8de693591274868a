#pragma once
// GDI+ through its flat API, resolved at run time from the gdiplus.dll that the start-up
// loaded from the system folder. The program never imports gdiplus.dll, so a system without
// it still starts and can say so.
#include <windows.h>
// After windows.h, whose types it needs.
#include <objidl.h>

#include <cstdint>

namespace fw {

struct GdiplusStartupInputFlat {
    uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// Opaque GDI+ objects; a GpBitmap is a GpImage.
struct GpImage;
using GpBitmap = GpImage;

// Every entry returns a GDI+ status, 0 = Ok.
struct GdiplusFlatApi {
    int(WINAPI* GdiplusStartup)(ULONG_PTR* token, const GdiplusStartupInputFlat* input,
                                void* output) = nullptr;
    void(WINAPI* GdiplusShutdown)(ULONG_PTR token) = nullptr;
    // The non-ICM variant: no colour management, so skin colours come out as drawn.
    int(WINAPI* GdipCreateBitmapFromStream)(IStream* stream, GpBitmap** bitmap) = nullptr;
    // A 32-bit DIB section with premultiplied alpha, composed over the ARGB background.
    int(WINAPI* GdipCreateHBITMAPFromBitmap)(GpBitmap* bitmap, HBITMAP* out, uint32_t background) = nullptr;
    int(WINAPI* GdipDisposeImage)(GpImage* image) = nullptr;
};

// The resolved entry points, or null when gdiplus.dll is not loaded in the process.
const GdiplusFlatApi* Gdiplus();

// GdiplusStartup/GdiplusShutdown for a scope; Started() tells whether it worked.
class GdiplusScope {
public:
    GdiplusScope();
    ~GdiplusScope();
    GdiplusScope(const GdiplusScope&) = delete;
    GdiplusScope& operator=(const GdiplusScope&) = delete;
    bool Started() const { return token_ != 0; }

private:
    ULONG_PTR token_ = 0;
};

}  // namespace fw
