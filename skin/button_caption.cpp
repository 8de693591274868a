/*
 * Draws a skin button's caption with GDI, saving the DC's text settings before the drawing and
 * putting them back after it.
 */
#include "skin/button_caption.h"

#include "framework/unique_handle.h"
#include "skin/som_skin.h"

namespace skin {

void DrawButtonCaption(HDC dc, const CSomButton4& button, RECT rect, UINT format) {
    // Leaves before the DC is touched, so there is nothing to restore.
    if (button.Caption().empty()) return;
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor =
        ::SetTextColor(dc, button.IsEnabled() ? button.CaptionColor() : CSomButton4::kDisabledCaptionColor);
    fw::ScopedSelect font(dc, SkinFont(button.IsBold() ? SkinFontId::kMediumBold : SkinFontId::kSmall));
    ::DrawTextW(dc, button.Caption().c_str(), -1, &rect, format);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
}

}  // namespace skin
