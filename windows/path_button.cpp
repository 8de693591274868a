#include "skin/button_caption.h"
#include "skin/dpi_scale.h"
#include "windows/config_dlg.h"

namespace windows {

void CConfigDlg::CPathButton::SetCaption(const std::wstring& path) {
    SetToolTip(path);
    CSomButton4::SetCaption(path);
}

void CConfigDlg::CPathButton::Paint(HDC dc, int, int) {
    PaintBackground(dc, IsFlat() ? 0 : StateIndex());
    if (skin::CSomBitmap* icon = Icon())
        icon->DrawFrame(dc, ContentX(), (Height() - icon->FrameHeight()) / 2, IconFrame());
    const int height = Background() ? Background()->FrameHeight() : 0;
    // A path is data: an "&" in it is shown, not taken for a mnemonic.
    skin::DrawButtonCaption(
        dc, *this,
        {skin::Scale(2), skin::Scale(2), Width() - skin::Scale(kGlyphWidth), height - skin::Scale(2)},
        DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace windows
