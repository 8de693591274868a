/*
 * Sizes and paints a button made of a caption and a state-dependent icon. SetCaption refits the
 * width but SetIconEx does not, so set the icon before the caption or call FitToContent
 * afterwards.
 */
#include "windows/icon_button.h"

#include "skin/button_caption.h"
#include "skin/paint_resources.h"
#include "skin/som_skin.h"

namespace windows {

void CMainDlg::CIconButton::SetCaption(const std::wstring& text) {
    CSomButton4::SetCaption(text);
    SetToolTip(text);
    FitToContent();
}

void CMainDlg::CIconButton::SetIconEx(skin::CSomBitmap* icon, int frame, bool iconOnLeft) {
    iconOnLeft_ = iconOnLeft;
    SetIcon(icon, frame);  // stores both and repaints
}

void CMainDlg::CIconButton::FitToContent() {
    const int iconWidth = Icon() ? Icon()->FrameWidth() : 0;
    // Measured with the font the caption is drawn with, so a bold caption is not cut short.
    const HFONT font = skin::SkinFont(IsBold() ? skin::SkinFontId::kMediumBold : skin::SkinFontId::kSmall);
    const int captionWidth = Caption().empty() ? 0 : skin::MeasureText(font, Caption()).cx;
    // With a 20 pixel icon and a 60 pixel caption the width is 20 + 60 + 15 = 95; the icon alone
    // gives 30, the caption alone 64.
    int width = iconWidth + captionWidth;
    if (Icon() && !Caption().empty())
        width += kContentGap;
    else if (Icon())
        width += 2 * kIconMargin;
    else if (!Caption().empty())
        width += 2 * kCaptionMargin;
    ResizeSelf(width, Height());
    Invalidate();
}

void CMainDlg::CIconButton::Paint(HDC dc, int, int) {
    // A flat button keeps frame 0 for background and icon, whatever its state.
    const int state = IsFlat() ? 0 : StateIndex();
    PaintBackground(dc, state);
    RECT caption = {kCaptionMargin, kCaptionMargin, Width() - kCaptionMargin, Height() - kCaptionMargin};
    UINT format = DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
    if (skin::CSomBitmap* icon = Icon()) {
        // In a button 95 wide with a 20 pixel icon, an icon on the right starts at 70 and the
        // caption runs from 2 to 66; an icon on the left starts at 5 and the caption runs from 30
        // to 93. Either way a 60 pixel caption fits.
        const int iconX = iconOnLeft_ ? kIconMargin : Width() - icon->FrameWidth() - kIconMargin;
        icon->DrawFrame(dc, iconX, (Height() - icon->FrameHeight()) / 2, state);
        if (iconOnLeft_) {
            caption.left = icon->FrameWidth() + 2 * kIconMargin;
        } else {
            caption.right = iconX - 4;
            format |= DT_RIGHT;
        }
    }
    skin::DrawButtonCaption(dc, *this, caption, format);
}

}  // namespace windows
