#pragma once
// The press-and-release logic buttons and check boxes share: every press is claimed and
// captures the mouse; the click happens when the capture ends with the pointer still over
// the control (a release outside cancels it). A double click counts as a second press.
#include "skin/som_wnd.h"

namespace skin {

class CSomClickable : public CSomWnd {
public:
    bool IsHover() const { return hover_; }
    bool IsPressed() const { return pressed_; }

    void OnCreate() override;
    void OnCaptureLost() override;
    bool OnLButtonDown(POINT pt) override;
    LRESULT OnLButtonUp(POINT pt) override;
    LRESULT OnLButtonDblClk(POINT pt) override { return OnLButtonDown(pt) ? 1 : 0; }
    void OnMouseEnter(POINT pt) override;
    void OnMouseLeave() override;
    // A visible, enabled button takes the focus; a key press is a click.
    bool CanFocus() const override { return IsVisible() && IsEnabled(); }
    void OnKeyPress() override { OnClick(); }

    // Frame of a four-state strip: 3 disabled, 2 hover and pressed, 1 hover, 0 otherwise.
    int StateIndex() const;

protected:
    // The click, after the capture ended over the control: by default WM_COMMAND to the host.
    virtual void OnClick();
    // Ends a press; returns whether the pointer was still over the control.
    bool EndPress();

    bool hover_ = false;
    bool pressed_ = false;
};

}  // namespace skin
