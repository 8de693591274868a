// What the message box gives keyboard and screen-reader users: Tab and the arrow keys between
// its buttons, Space on the focused one, and its lines and buttons as the children of its
// accessible client object.
#include "skin/msg_box_dialog.h"

namespace skin {

std::vector<AccessibleItem> CMsgBoxDialog::AccessibleItems() {
    std::vector<AccessibleItem> items;
    for (const auto& line : lines_) {
        const std::wstring text = PlainText(*line);
        if (!text.empty())
            items.push_back({line.get(), text, ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, L""});
    }
    for (CSomButton4& button : buttons_)
        if (button.IsVisible())
            items.push_back({&button, button.Caption(), ROLE_SYSTEM_PUSHBUTTON, ButtonState(button), L""});
    return items;
}

LRESULT CMsgBoxDialog::OnGetDlgCode(UINT, WPARAM wParam, LPARAM, bool&) {
    switch (wParam) {
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_SPACE:
            return DLGC_WANTMESSAGE;
        default:
            return 0;  // Enter and Esc: the dialog manager's commands
    }
}

LRESULT CMsgBoxDialog::OnKeyDown(UINT, WPARAM wParam, LPARAM, bool& handled) {
    switch (wParam) {
        case VK_TAB:
            StepFocus(::GetKeyState(VK_SHIFT) >= 0);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            StepFocus(true);
            break;
        case VK_LEFT:
        case VK_UP:
            StepFocus(false);
            break;
        case VK_SPACE:
            if (CSomWnd* focused = FocusWnd(); focused && focused->CanFocus()) focused->OnKeyPress();
            return 0;
        default:
            handled = false;
            return 0;
    }
    NotifyFocus();
    return 0;
}

void CMsgBoxDialog::NotifyFocus() { accessible_.Notify(Handle(), EVENT_OBJECT_FOCUS, FocusWnd()); }

LRESULT CMsgBoxDialog::OnGetObject(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    return accessible_.OnGetObject(Handle(), this, wParam, lParam, handled);
}

}  // namespace skin
