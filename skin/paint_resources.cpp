/*
 * Creates both shared contexts together on first use and hands out their raw handles. The static
 * object keeps ownership, so callers must not delete them.
 */
#include "skin/paint_resources.h"

#include "framework/unique_handle.h"

namespace skin {
namespace {

struct SharedContexts {
    SharedContexts() {
        fw::ScopedWindowDc screen(nullptr);
        backBuffer.reset(::CreateCompatibleDC(screen.get()));
        // Made from the screen's DC because a new memory DC holds a monochrome bitmap, and one
        // made from it would be monochrome too.
        backBufferBitmap.reset(::CreateCompatibleBitmap(screen.get(), kBackBufferWidth, kBackBufferHeight));
        source.reset(::CreateCompatibleDC(screen.get()));
        if (backBuffer && backBufferBitmap) ::SelectObject(backBuffer.get(), backBufferBitmap.get());
    }
    // The bitmap is declared first so that it is deleted last, after its DC let go of it.
    fw::UniqueBitmap backBufferBitmap;
    fw::UniqueDc backBuffer;
    fw::UniqueDc source;
};

SharedContexts& Contexts() {
    static SharedContexts contexts;
    return contexts;
}

}  // namespace

HDC BackBuffer() { return Contexts().backBuffer.get(); }
HDC SourceDC() { return Contexts().source.get(); }

SIZE MeasureText(HFONT font, const std::wstring& text) {
    SIZE size = {};
    HDC dc = SourceDC();
    // A null font, which a TextRun uses for the default, is measured as DEFAULT_GUI_FONT.
    fw::ScopedSelect select(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

}  // namespace skin
