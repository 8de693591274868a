#pragma once
// A check box (or radio box) drawn from a 12-frame strip: unchecked, checked and mixed, each
// normal, hover, hover+pressed and disabled; the caption (font 1) sits 5 pixels right of the
// box. A click changes the state first and then tells the host, so the host reads the new one.
#include <string>

#include "skin/som_bitmap.h"
#include "skin/som_clickable.h"

namespace skin {

class CSomCheckBox : public CSomClickable {
public:
    CSomCheckBox(CSomBitmap* strip, bool radio);

    bool IsChecked() const { return checked_; }
    bool IsMixed() const { return mixed_; }
    bool IsRadio() const { return radio_; }
    // No change when the state is already value and not mixed; otherwise mixed is cleared.
    void SetCheck(bool value);
    // The third state; assigned by the owner, repainted at once.
    void SetMixed(bool mixed);
    void SetCaption(const std::wstring& caption);
    void SetCaptionColor(COLORREF color) { captionColor_ = color; }
    const std::wstring& Caption() const { return caption_; }
    // Re-measures the caption; with the auto-size style the box takes the new size.
    void RecalcLayout();
    // The strip frame the box shows now.
    int FrameIndex() const;

    void OnCreate() override;
    void Paint(HDC dc, int clipX, int part) override;
    void OnCaptureLost() override;
    void OnKeyPress() override;

private:
    // The state change of a click: radio boxes check, mixed ones check, others toggle.
    void Toggle();

    bool checked_ = false;
    bool mixed_ = false;
    bool radio_;
    int captionHeight_ = 0;
    COLORREF captionColor_ = 0;
    CSomBitmap* strip_;  // not owned
    std::wstring caption_;
};

}  // namespace skin
