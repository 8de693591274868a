#include "skin/png_resource.h"

#include <objbase.h>

#include <cstring>

#include "framework/com_ptr.h"
#include "framework/gdiplus_flat.h"

namespace skin {
namespace {

// A private copy of the resource bytes: GDI+ may read the stream lazily, and the stream
// must not free the block on release (the block is ours).
fw::UniqueGlobal CopyResource(HMODULE module, uint32_t id) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    if (!info) return {};
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    DWORD size = ::SizeofResource(module, info);
    if (!bytes || !size) return {};
    fw::UniqueGlobal block(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return {};
    void* target = ::GlobalLock(block.get());
    if (!target) return {};
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(block.get());
    return block;
}

}  // namespace

fw::UniqueBitmap LoadPngResource(HMODULE module, uint32_t id) {
    const fw::GdiplusFlatApi* gdiplus = fw::Gdiplus();
    if (!gdiplus || !gdiplus->GdipCreateBitmapFromStream || !gdiplus->GdipCreateHBITMAPFromBitmap ||
        !gdiplus->GdipDisposeImage)
        return {};

    fw::UniqueGlobal block = CopyResource(module, id);
    if (!block) return {};
    fw::ComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(block.get(), FALSE, stream.put()))) return {};

    fw::GpBitmap* image = nullptr;
    if (gdiplus->GdipCreateBitmapFromStream(stream.get(), &image) != 0 || !image) return {};
    HBITMAP bitmap = nullptr;
    int status = gdiplus->GdipCreateHBITMAPFromBitmap(image, &bitmap, 0);  // ARGB 0: transparent black
    gdiplus->GdipDisposeImage(image);
    if (status != 0) return {};
    return fw::UniqueBitmap(bitmap);
}

}  // namespace skin
