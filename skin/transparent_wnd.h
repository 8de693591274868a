#pragma once
// Paints a per-pixel-alpha layered window: the derived window draws into a 32-bit
// premultiplied BGRA surface the window's size (PaintLayer), which is then handed whole to
// UpdateLayeredWindow. No WM_PAINT is involved. User-interface thread only.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/unique_handle.h"

namespace skin {

template <class T>
class CTransparentWnd {
public:
    virtual ~CTransparentWnd() = default;

    // Draws the window's content on dc, honouring its clipping region.
    virtual void PaintLayer(HDC dc) = 0;

    // Binds to window and repaints a new surface at the window's current size.
    void Refresh(HWND window) {
        window_ = window;
        if (!::IsWindow(window_)) return;
        surface_.reset();
        pixels_ = nullptr;
        RECT rect = {0, 0, 0, 0};
        ::GetWindowRect(window_, &rect);
        RECT all = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
        Render(all);
    }

    // Repaints rect of the surface (cleared to transparent first) and pushes the whole
    // surface to the screen.
    void Render(const RECT& rect) {
        if (!::IsWindow(window_)) return;
        fw::UniqueDc dc(::CreateCompatibleDC(nullptr));
        if (!dc) return;
        RECT window;
        ::GetWindowRect(window_, &window);
        const int width = window.right - window.left, height = window.bottom - window.top;

        RECT area = rect;
        if (surface_) {
            area.left = std::max<LONG>(area.left, 0);
            area.top = std::max<LONG>(area.top, 0);
            area.right = std::min<LONG>(area.right, surfaceWidth_);
            area.bottom = std::min<LONG>(area.bottom, surfaceHeight_);
            ClearSurface(area);
        } else {
            CreateSurface(width, height);  // zero-filled by the system
        }

        HGDIOBJ oldBitmap = surface_ ? ::SelectObject(dc.get(), surface_.get()) : nullptr;
        if (surface_) {
            fw::UniqueGdiObject clip(::CreateRectRgnIndirect(&area));
            ::SelectClipRgn(dc.get(), static_cast<HRGN>(clip.get()));
            PaintLayer(dc.get());
            ::SelectClipRgn(dc.get(), nullptr);
        }

        fw::UniqueGdiObject whole(::CreateRectRgn(0, 0, width, height));
        ::SelectClipRgn(dc.get(), static_cast<HRGN>(whole.get()));
        POINT destination = {window.left, window.top};
        SIZE size = {width, height};
        POINT source = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, opacity_, AC_SRC_ALPHA};
        // Fails quietly without a surface; the window then keeps what it showed.
        ::UpdateLayeredWindow(window_, nullptr, &destination, &size, dc.get(), &source, 0, &blend, ULW_ALPHA);
        ::SelectClipRgn(dc.get(), nullptr);
        if (oldBitmap) ::SelectObject(dc.get(), oldBitmap);
    }

    bool HasSurface() const { return surface_.get() != nullptr; }
    int SurfaceWidth() const { return surfaceWidth_; }
    int SurfaceHeight() const { return surfaceHeight_; }
    // Premultiplied BGRA of a pixel, top-down coordinates (the surface is stored bottom-up).
    uint32_t SurfacePixel(int x, int y) const {
        return pixels_ ? pixels_[(surfaceHeight_ - 1 - y) * surfaceWidth_ + x] : 0;
    }

protected:
    BYTE opacity_ = 255;

private:
    void CreateSurface(int width, int height) {
        surfaceWidth_ = surfaceHeight_ = 0;
        if (width <= 0 || height <= 0) return;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;  // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        surface_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!surface_) return;
        pixels_ = static_cast<uint32_t*>(bits);
        surfaceWidth_ = width;
        surfaceHeight_ = height;
    }

    void ClearSurface(const RECT& area) {
        ::GdiFlush();
        for (LONG y = area.top; y < area.bottom; ++y) {
            uint32_t* row = pixels_ + (surfaceHeight_ - 1 - y) * surfaceWidth_;
            if (area.right > area.left)
                std::memset(row + area.left, 0, (area.right - area.left) * sizeof(uint32_t));
        }
    }

    fw::UniqueBitmap surface_;
    HWND window_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
};

}  // namespace skin
