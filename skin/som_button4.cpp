/*
 * Lays out and paints a button from a background strip, an icon and a caption. Changing the
 * caption or icon runs RecalcLayout, which stores the left edge of the centred content and may
 * resize the control; Paint later uses that edge to place the icon and the text after it.
 */
#include "skin/som_button4.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>

#include "framework/unique_handle.h"
#include "skin/format_text.h"
#include "skin/paint_resources.h"
#include "skin/som_skin.h"

namespace skin {

void CSomButton4::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    RecalcLayout();
}

void CSomButton4::SetCaptionFormat(const wchar_t* format, ...) {
    // A null format leaves the caption as it was.
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    SetCaption(text);
}

void CSomButton4::SetIcon(CSomBitmap* icon, int frame) {
    icon_ = icon;
    iconFrame_ = frame;
    RecalcLayout();
}

int CSomButton4::CaptionWidth() const {
    return caption_.empty() ? 0 : MeasureText(SkinFont(SkinFontId::kSmall), caption_).cx;
}

void CSomButton4::RecalcLayout() {
    int iconWidth = icon_ ? icon_->FrameWidth() : 0;
    int captionWidth = CaptionWidth();
    // The gap of 5 counts only when there is both an icon and a caption.
    int content = iconWidth + captionWidth + (icon_ && !caption_.empty() ? 5 : 0);
    if (Style() & kSomAutoSize) {
        if (background_) {
            // An icon of 16 and a caption of 60 make a content of 81. Over a background frame of
            // 90 the button becomes 101 wide, and the content starts at (101 - 81) / 2 = 10.
            int width = std::max(content + 20, background_->FrameWidth());
            ResizeSelf(width, background_->FrameHeight());
            contentX_ = (width - content) / 2;
        }
    } else {
        // With a fixed width the content is centred in the present size; content wider than the
        // button gives a negative start.
        contentX_ = (Width() - content) / 2;
    }
    Invalidate();
}

void CSomButton4::PaintBackground(HDC dc, int frame) {
    if (background_) background_->DrawH(dc, 0, 0, Width(), frame);
}

void CSomButton4::Paint(HDC dc, int clipX, int part) {
    PaintBackground(dc, flat_ ? 0 : StateIndex());
    int captionLeft = 0;
    if (icon_) {
        icon_->DrawFrame(dc, contentX_, (Height() - icon_->FrameHeight()) / 2, iconFrame_);
        captionLeft = contentX_ + icon_->FrameWidth() + 5;
    }
    // The text is centred vertically in the background's height, so without a background no
    // caption is drawn.
    if (caption_.empty() || !background_) return;

    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = ::SetTextColor(dc, IsEnabled() ? captionColor_ : kDisabledCaptionColor);
    fw::ScopedSelect font(dc, SkinFont(bold_ ? SkinFontId::kMediumBold : SkinFontId::kRegular));
    int height = background_->FrameHeight();
    if (icon_) {
        // The right edge lies 1000 pixels out because the layout has already fixed the left edge;
        // the rectangle is only there to centre the text vertically.
        RECT rect = {captionLeft, 0, captionLeft + 1000, height};
        ::DrawTextW(dc, caption_.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER);
    } else {
        RECT rect = {0, 0, Width(), height};
        ::DrawTextW(dc, caption_.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
}

bool CSomButton4::OnSetCursor(POINT) {
    if (!flat_) return false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return true;
}

}  // namespace skin
