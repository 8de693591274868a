#pragma once
// A text button: a background strip stretched to the button's width (normally three-part),
// an optional icon frame and a caption, centred together. A flat button always draws its
// normal frame and shows the hand cursor.
#include <string>

#include "skin/som_bitmap.h"
#include "skin/som_clickable.h"

namespace skin {

class CSomButton4 : public CSomClickable {
public:
    // Each ends with RecalcLayout.
    virtual void SetCaption(const std::wstring& caption);
    virtual void SetCaptionFormat(const wchar_t* format, ...);
    virtual void SetIcon(CSomBitmap* icon, int frame);

    // Assigned by the owner; call RecalcLayout afterwards where the size matters.
    void SetBackground(CSomBitmap* background) { background_ = background; }
    void SetCaptionColor(COLORREF color) { captionColor_ = color; }
    void SetBold(bool bold) { bold_ = bold; }
    void SetFlat(bool flat) { flat_ = flat; }

    // Content = icon + 5 + caption (measured with font 1). With the auto-size style the button
    // becomes max(content + 20, background frame width) wide and the background's height.
    void RecalcLayout();

    const std::wstring& Caption() const { return caption_; }
    COLORREF CaptionColor() const { return captionColor_; }
    bool IsBold() const { return bold_; }
    bool IsFlat() const { return flat_; }
    CSomBitmap* Icon() const { return icon_; }
    int IconFrame() const { return iconFrame_; }
    CSomBitmap* Background() const { return background_; }
    int ContentX() const { return contentX_; }

    void Paint(HDC dc, int clipX, int part) override;
    bool OnSetCursor(POINT pt) override;

    static constexpr COLORREF kDisabledCaptionColor = 0x808080;

protected:
    // The background stretched to the width with the given frame.
    void PaintBackground(HDC dc, int frame);
    // Caption width measured with font 1 (0 for no caption).
    int CaptionWidth() const;

private:
    std::wstring caption_;
    COLORREF captionColor_ = 0;
    bool bold_ = false;
    CSomBitmap* icon_ = nullptr;  // not owned
    int iconFrame_ = 0;
    CSomBitmap* background_ = nullptr;  // not owned
    int contentX_ = 0;
    bool flat_ = false;
};

}  // namespace skin
