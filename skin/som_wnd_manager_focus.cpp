// The keyboard side of CSomWndManager: the focus control, Tab order and the focus mark.
#include <algorithm>

#include "skin/som_wnd_manager.h"

namespace skin {
namespace {

// Inside the control's edge, where a button's face leaves room for it.
constexpr int kFocusMarkInset = 3;

}  // namespace

void CSomWndManager::SetFocusWnd(CSomWnd* control) {
    if (control == focus_) return;
    CSomWnd* old = focus_;
    focus_ = control;
    if (old) InvalidateWnd(old, nullptr, false, 0);
    if (control) InvalidateWnd(control, nullptr, false, 0);
}

void CSomWndManager::MoveFocus(bool forward) {
    const int count = static_cast<int>(controls_.size());
    if (count == 0) return;
    auto current = std::find(controls_.begin(), controls_.end(), focus_);
    int index =
        current == controls_.end() ? (forward ? -1 : count) : static_cast<int>(current - controls_.begin());
    for (int step = 0; step < count; ++step) {
        index = (index + (forward ? 1 : -1) + count) % count;
        if (controls_[index]->CanFocus()) {
            SetFocusWnd(controls_[index]);
            return;
        }
    }
}

void CSomWndManager::StepFocus(bool forward) {
    CSomWnd* before = focus_;
    const bool wasShown = focusMarkShown_;
    focusMarkShown_ = true;
    MoveFocus(forward);
    // With one control to stop on, the focus stays but its mark appears.
    if (focus_ == before && focus_ && !wasShown) InvalidateWnd(focus_, nullptr, false, 0);
}

void CSomWndManager::SetMarkedFocus(CSomWnd* control) {
    focusMarkShown_ = true;
    SetFocusWnd(control);
    if (control) InvalidateWnd(control, nullptr, false, 0);
}

bool CSomWndManager::TranslateKeyboard(const MSG& msg) {
    if (!host_ || msg.hwnd != host_) return false;
    // A used key down is not translated, so no character message follows it.
    if (msg.message != WM_KEYDOWN) return false;
    switch (msg.wParam) {
        case VK_TAB:
            StepFocus(::GetKeyState(VK_SHIFT) >= 0);
            return true;
        case VK_RETURN:
        case VK_SPACE:
            if (focus_ && focus_->CanFocus()) focus_->OnKeyPress();
            return true;
        default:
            return false;
    }
}

void CSomWndManager::PaintFocusMark(HDC dc, CSomWnd* control) {
    if (control != focus_ || !focusMarkShown_ || !control->CanFocus()) return;
    RECT mark = {0, 0, control->Width(), control->Height()};
    ::InflateRect(&mark, -kFocusMarkInset, -kFocusMarkInset);
    if (::IsRectEmpty(&mark)) return;
    // Dotted and inverting like the system's own focus rectangle, so it shows on any face.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    // Two rings: a single dotted line is hard to see on a saturated face.
    ::DrawFocusRect(dc, &mark);
    ::InflateRect(&mark, -1, -1);
    if (!::IsRectEmpty(&mark)) ::DrawFocusRect(dc, &mark);
    ::SetBkColor(dc, oldBack);
    ::SetTextColor(dc, oldText);
}

}  // namespace skin
