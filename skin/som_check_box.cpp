/*
 * Draws a check or radio box from a strip with an optional caption and handles its clicks. Mouse
 * and key input both go through Toggle, then repaint, then OnClick. FrameIndex turns the checked,
 * mixed, hover, pressed and enabled flags into the strip frame that Paint draws.
 */
#include "skin/som_check_box.h"

#include <algorithm>

#include "framework/unique_handle.h"
#include "skin/paint_resources.h"
#include "skin/som_skin.h"

namespace skin {

CSomCheckBox::CSomCheckBox(CSomBitmap* strip, bool radio) : radio_(radio), strip_(strip) {}

void CSomCheckBox::SetCheck(bool value) {
    if (value == checked_ && !mixed_) return;
    mixed_ = false;
    checked_ = value;
    Invalidate();
}

void CSomCheckBox::SetMixed(bool mixed) {
    // checked_ keeps its value underneath, so clearing mixed shows the earlier state again.
    mixed_ = mixed;
    Invalidate();
}

void CSomCheckBox::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    RecalcLayout();
}

void CSomCheckBox::OnCreate() {
    // Creation clears the check, so a SetCheck made before it is lost.
    hover_ = checked_ = pressed_ = false;
    RecalcLayout();
}

void CSomCheckBox::RecalcLayout() {
    int width = strip_ ? strip_->FrameWidth() : 0;
    int height = strip_ ? strip_->FrameHeight() : 0;
    if (!caption_.empty()) {
        SIZE size = MeasureText(SkinFont(SkinFontId::kSmall), caption_);
        captionHeight_ = size.cy;
        SetStyleBit(kSomTransparent, true);
        // A 13 x 13 box with a caption 40 wide and 12 high becomes 58 x 13.
        width += size.cx + 5;
        height = std::max<int>(height, size.cy);
    } else {
        SetStyleBit(kSomTransparent, false);
    }
    if (Style() & kSomAutoSize) ResizeSelf(width, height);
    Invalidate();
}

// Unlike a button, the state is decided by the hover flag at release, then the host is told.
void CSomCheckBox::OnCaptureLost() {
    if (!pressed_) return;
    pressed_ = false;
    // Toggle must come before OnClick, because the host may read the state while it handles the
    // command.
    if (hover_) Toggle();
    Invalidate();
    if (hover_) OnClick();
}

void CSomCheckBox::Toggle() {
    if (radio_) {
        // A radio box is never unchecked by its own click, and Toggle leaves other boxes alone.
        checked_ = true;
    } else if (mixed_) {
        checked_ = true;
        mixed_ = false;
    } else {
        checked_ = !checked_;
    }
}

void CSomCheckBox::OnKeyPress() {
    Toggle();
    Invalidate();
    OnClick();
}

int CSomCheckBox::FrameIndex() const {
    // Mixed uses frames 8 to 11. A radio box ignores mixed and shows its checked state.
    if (mixed_ && !radio_) {
        if (!IsEnabled()) return 11;
        if (hover_ && pressed_) return 10;
        return hover_ ? 9 : 8;
    }
    int offset = checked_ ? 4 : 0;
    // A checked box under the pointer gives 4 + 1 = 5; a disabled one gives 4 + 3 = 7.
    return offset + StateIndex();
}

void CSomCheckBox::Paint(HDC dc, int clipX, int part) {
    int frameWidth = strip_ ? strip_->FrameWidth() : 0;
    int frameHeight = strip_ ? strip_->FrameHeight() : 0;
    if (!caption_.empty()) {
        int oldMode = ::SetBkMode(dc, TRANSPARENT);
        COLORREF oldColor = ::SetTextColor(dc, captionColor_);
        fw::ScopedSelect font(dc, SkinFont(SkinFontId::kSmall));
        // Text heights of 12 and 14 each move one edge of the rectangle down by a pixel, which
        // shifts the vertical centring slightly downwards.
        RECT rect = {frameWidth + 5, captionHeight_ == 12 ? 1 : 0, 1000,
                     captionHeight_ == 14 ? frameHeight + 1 : frameHeight};
        ::DrawTextW(dc, caption_.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER);
        ::SetTextColor(dc, oldColor);
        ::SetBkMode(dc, oldMode);
    }
    if (strip_) strip_->DrawFrame(dc, 0, 0, FrameIndex());
}

}  // namespace skin
