#pragma once
// The main window's icon button: a text button whose icon strip follows the button's state
// (normal, hover, pressed, disabled), on the left or on the right of the caption, and which
// fits its width to its content. Its caption is its tool tip too, so a caption shortened in
// the middle can still be read whole.
#include <string>

#include "skin/som_bitmap.h"
#include "skin/som_button4.h"
#include "skin/som_wnd_tip_impl.h"
#include "windows/main_dlg.h"

namespace windows {

class CMainDlg::CIconButton : public skin::CSomWndTipImpl<skin::CSomButton4> {
public:
    // As the text button's; the text is the tool tip too; then FitToContent.
    void SetCaption(const std::wstring& text) override;
    // Stores the icon strip, its frame and its side, and repaints.
    void SetIconEx(skin::CSomBitmap* icon, int frame, bool iconOnLeft);
    // Width = icon frame + 15 + caption, keeping the height; with only one of them, that one
    // and the margins it is drawn with.
    virtual void FitToContent();

    bool IconOnLeft() const { return iconOnLeft_; }
    void Paint(HDC dc, int clipX, int part) override;

    static constexpr int kIconMargin = 5;     // between the icon and the button's edge
    static constexpr int kCaptionMargin = 2;  // around the caption
    static constexpr int kContentGap = 15;    // added when the button has both

private:
    bool iconOnLeft_ = true;
};

}  // namespace windows
