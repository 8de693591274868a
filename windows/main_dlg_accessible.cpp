// What the main window tells screen readers: its visible controls as the children of its
// client object, and the events that keep a reader up to date.
#include <string>

#include "framework/run_log.h"
#include "windows/main_dlg.h"

namespace windows {
namespace {

using skin::ButtonState;
using skin::PlainText;

// The system's own word for closing a window, from the window's system menu ("&Close\tAlt+F4"
// gives "Close"), so the close button is named in the language of the system.
std::wstring CloseName(HWND window) {
    wchar_t text[128] = {};
    HMENU menu = ::GetSystemMenu(window, FALSE);
    if (!menu || ::GetMenuStringW(menu, SC_CLOSE, text, ARRAYSIZE(text), MF_BYCOMMAND) <= 0) return L"Close";
    std::wstring name;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
        if (*c != L'&') name += *c;
    return name;
}

}  // namespace

std::vector<skin::AccessibleItem> CMainDlg::AccessibleItems() {
    std::vector<skin::AccessibleItem> items;
    const auto addLine = [&items](skin::CSomTextWnd& line) {
        const std::wstring text = PlainText(line);
        if (line.IsVisible() && !text.empty())
            items.push_back({&line, text, ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, L""});
    };
    addLine(nameLine_);
    addLine(dateLine_);
    if (install_.IsVisible())
        items.push_back({&install_, install_.Caption(), ROLE_SYSTEM_PUSHBUTTON, ButtonState(install_), L""});
    // While it says "Installing..." the line is the progress's name, not a text of its own;
    // once it says the outcome, the finished bar has nothing more to tell.
    if (progress_.Track().IsVisible() && !outcomeSaid_) {
        items.push_back({&progress_.Track(), PlainText(installingLine_), ROLE_SYSTEM_PROGRESSBAR,
                         STATE_SYSTEM_READONLY, std::to_wstring(progress_.Percent()) + L"%"});
    } else {
        addLine(installingLine_);
    }
    if (close_.IsVisible())
        items.push_back({&close_, CloseName(Handle()), ROLE_SYSTEM_PUSHBUTTON, ButtonState(close_), L""});
    return items;
}

LRESULT CMainDlg::OnGetObject(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    return accessible_.OnGetObject(Handle(), this, wParam, lParam, handled);
}

void CMainDlg::MoveReaderFocus(skin::CSomWnd* control) {
    readerFocus_ = control;
    NotifyAccessible(EVENT_OBJECT_FOCUS, control);
}

void CMainDlg::NotifyAccessible(DWORD event, const skin::CSomWnd* control) {
    accessible_.Notify(Handle(), event, control);
}

}  // namespace windows
