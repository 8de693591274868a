/*
 * Looks up the GDI+ entry points once, keeps them in a static table and starts and stops GDI+ for
 * a scope. The table is filled only when gdiplus.dll is already in the process, as
 * GetModuleHandleW neither loads it nor adds a reference. GDI+ objects must be disposed of before
 * the scope that started it ends.
 */
#include "framework/gdiplus_flat.h"

namespace fw {
namespace {

template <typename F>
void Resolve(HMODULE module, F& function, const char* name) {
    function = reinterpret_cast<F>(::GetProcAddress(module, name));
}

}  // namespace

const GdiplusFlatApi* Gdiplus() {
    static GdiplusFlatApi api;
    static bool resolved = false;
    if (!resolved) {
        HMODULE module = ::GetModuleHandleW(L"gdiplus.dll");
        // resolved stays false here, so a call made after the DLL has been loaded still succeeds.
        if (!module) return nullptr;
        Resolve(module, api.GdiplusStartup, "GdiplusStartup");
        Resolve(module, api.GdiplusShutdown, "GdiplusShutdown");
        Resolve(module, api.GdipCreateBitmapFromStream, "GdipCreateBitmapFromStream");
        Resolve(module, api.GdipCreateHBITMAPFromBitmap, "GdipCreateHBITMAPFromBitmap");
        Resolve(module, api.GdipDisposeImage, "GdipDisposeImage");
        resolved = true;
    }
    return api.GdiplusStartup ? &api : nullptr;
}

GdiplusScope::GdiplusScope() {
    const GdiplusFlatApi* api = Gdiplus();
    GdiplusStartupInputFlat input;
    if (api && api->GdiplusStartup(&token_, &input, nullptr) != 0) token_ = 0;
}

GdiplusScope::~GdiplusScope() {
    // A nonzero token means that startup went through the table, so Gdiplus() cannot be null here.
    if (token_) Gdiplus()->GdiplusShutdown(token_);
}

}  // namespace fw
