/*
 * Turns mouse presses into clicks through the manager's capture. OnLButtonDown marks the press and
 * takes the capture, OnLButtonUp only gives it back, and OnCaptureLost ends the press and calls
 * OnClick if the hover flag is still set.
 */
#include "skin/som_clickable.h"

#include "skin/som_wnd_manager_iface.h"

namespace skin {

void CSomClickable::OnCreate() {
    SetStyleBit(kSomTransparent, true);
    hover_ = pressed_ = false;
}

int CSomClickable::StateIndex() const {
    if (!IsEnabled()) return 3;
    if (hover_ && pressed_) return 2;
    if (hover_) return 1;
    return 0;
}

bool CSomClickable::OnLButtonDown(POINT) {
    if (pressed_) return true;
    pressed_ = true;
    Invalidate();
    if (Manager()) Manager()->SetCapture(this);
    return true;
}

LRESULT CSomClickable::OnLButtonUp(POINT) {
    if (pressed_ && Manager()) Manager()->ReleaseCapture(this);
    return 1;
}

bool CSomClickable::EndPress() {
    // Cleared before OnClick runs, so a second loss of capture during the click finds no press to
    // end.
    pressed_ = false;
    return hover_;
}

void CSomClickable::OnCaptureLost() {
    if (!pressed_) return;
    bool over = EndPress();
    Invalidate();
    if (over) OnClick();
}

void CSomClickable::OnClick() {
    // The command carries only the low 16 bits of the id.
    if (Manager()) Manager()->NotifyCommand(this, 0, static_cast<uint16_t>(Id()));
}

void CSomClickable::OnMouseEnter(POINT) {
    if (hover_) return;
    hover_ = true;
    Invalidate();
}

void CSomClickable::OnMouseLeave() {
    if (!hover_) return;
    hover_ = false;
    Invalidate();
}

}  // namespace skin
