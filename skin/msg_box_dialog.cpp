#include "skin/msg_box_dialog.h"

#include <algorithm>

#include "framework/center_window.h"
#include "framework/run_log.h"
#include "resources/skin_image_ids.h"
#include "skin/dpi_scale.h"
#include "skin/message_box.h"
#include "skin/som_skin.h"

namespace skin {
namespace {

constexpr int kLineGap = 5;
constexpr int kLineTop = 62;
constexpr int kIconSize = 50;
constexpr int kButtonMargin = 20;
constexpr int kButtonGap = 10;

struct ButtonSlot {
    bool visible;
    WORD id;
    WORD captionIndex;
};

// Buttons 1 to 3, left to right, by the low four bits of the type (MB_OK ...
// MB_CANCELTRYCONTINUE); the values no type uses get MB_OK's. Hidden slots still take their
// place in the row.
constexpr ButtonSlot kHidden = {false, IDOK, 0};
constexpr ButtonSlot kButtonsByType[7][3] = {
    {kHidden, kHidden, {true, IDOK, IDOK}},
    {kHidden, {true, IDOK, IDOK}, {true, IDCANCEL, IDCANCEL}},
    {{true, IDABORT, IDABORT}, {true, IDRETRY, IDRETRY}, {true, IDIGNORE, IDIGNORE}},
    {{true, IDYES, IDYES}, {true, IDNO, IDNO}, {true, IDCANCEL, IDCANCEL}},
    {kHidden, {true, IDYES, IDYES}, {true, IDNO, IDNO}},
    {kHidden, {true, IDRETRY, IDRETRY}, {true, IDCANCEL, IDCANCEL}},
    {{true, IDCANCEL, IDCANCEL}, {true, IDTRYAGAIN, IDRETRY}, {true, IDCONTINUE, IDCONTINUE}},
};

// The mark beside the text, as the type's icon flag asks: an error, a warning (MB_ICONWARNING
// and MB_ICONQUESTION, which ask the user to weigh something) or information.
CSomBitmap* IconForType(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return &Skin().errorIcon;
        case MB_ICONWARNING:
        case MB_ICONQUESTION:
            return &Skin().warningIcon;
        default:
            return &Skin().informationIcon;
    }
}

const ButtonSlot* ButtonsForType(UINT type) {
    const UINT index = type & 0xF;
    return kButtonsByType[index < 7 ? index : 0];
}

bool EndsTheBox(WORD id) {
    switch (id) {
        case IDOK:
        case IDCANCEL:
        case IDABORT:
        case IDRETRY:
        case IDIGNORE:
        case IDYES:
        case IDNO:
        case IDTRYAGAIN:
        case IDCONTINUE:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::vector<std::wstring> SplitMessageLines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

CMsgBoxDialog::CMsgBoxDialog(int logoImageId, const std::wstring& text, UINT type,
                             const std::wstring& caption)
    : type_(type),
      logo_(std::make_unique<CSomBitmap>(logoImageId ? static_cast<uint32_t>(logoImageId)
                                                     : IDB_POPUP_LOGO_PLAIN)),
      buttonBackground_(&Skin().pushButton),
      icon_(IconForType(type)),
      caption_(caption),
      text_(text) {
    for (const std::wstring& piece : SplitMessageLines(text)) {
        lines_.push_back(std::make_unique<CSomTextWnd>());
        lines_.back()->SetText(piece);
    }
}

CMsgBoxDialog::~CMsgBoxDialog() = default;

void CMsgBoxDialog::DrawBackground(HDC dc, const RECT*) {
    if (!Handle()) return;
    RECT client;
    ::GetClientRect(Handle(), &client);
    Skin().messageBoxBackground.Draw(dc, 0, 0, client.right, client.bottom, 0);
    if (logo_) logo_->DrawFrame(dc, 0, 0, 0);
    icon_->DrawFrame(dc, Scale(30), Scale(kLineTop), 0);
}

LRESULT CMsgBoxDialog::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    if (type_ & 0x7) defaultResult_ = IDCANCEL;
    for (auto& line : lines_) {
        line->SetFont(SkinFont(SkinFontId::kMedium));
        line->Layout();
        line->SetColor(kLineColor);
        line->Create(this, SomWndArgs().AutoSized());
    }
    CreateButtons();
    // The default button has the focus and shows it: the box is answered by keyboard too.
    SetMarkedFocus(ButtonWithId(DefaultButtonId()));
    initialised_ = true;
    SizeToText();
    if (!caption_.empty()) ::SetWindowTextW(Handle(), caption_.c_str());
    ::UpdateWindow(Handle());
    fw::CenterWindow(Handle());
    fw::LogStep(L"message box 0x%08lX: %ls",
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(Handle())), text_.c_str());
    // The box has no child windows: it takes the keyboard itself (0 keeps the system from
    // choosing a control).
    ::SetFocus(Handle());
    return 0;
}

void CMsgBoxDialog::CreateButtons() {
    const ButtonSlot* slots = ButtonsForType(type_);
    const MessageBoxCaptions& captions = GetMessageBoxCaptions();
    for (int i = 0; i < 3; ++i) {
        CSomButton4& button = buttons_[i];
        SomWndArgs args = SomWndArgs().Sized(Scale(kButtonWidth), Scale(kButtonHeight)).WithId(slots[i].id);
        if (!slots[i].visible) args.Hidden();
        button.Create(this, args);
        if (slots[i].visible) button.SetCaption(captions.buttons[slots[i].captionIndex]);
        button.SetBackground(buttonBackground_);
        button.RecalcLayout();
        button.SetCaptionColor(kButtonCaptionColor);
    }
}

void CMsgBoxDialog::SizeToText() {
    int widest = 0, height = 0;
    for (const auto& line : lines_) {
        widest = std::max(widest, line->Width());
        height += line->Height() + Scale(kLineGap);
    }
    RECT rect = {0, 0, std::max(widest + Scale(140), Scale(520)), std::max(height + Scale(80), Scale(200))};
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(Handle(), GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(Handle(), GWL_EXSTYLE));
    ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    ::SetWindowPos(Handle(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CMsgBoxDialog::OnSize(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    if (wParam != SIZE_MINIMIZED && initialised_) {
        Layout(LOWORD(lParam), HIWORD(lParam));
        ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return 0;
}

void CMsgBoxDialog::Layout(int width, int height) {
    const int x = Scale(logo_ ? 110 : 30);
    int y = Scale(kLineTop);
    if (lines_.size() == 1) y += (Scale(kIconSize) - lines_[0]->Height()) / 2;
    for (auto& line : lines_) {
        SetWndPos(line.get(), x, y);
        y += line->Height() + Scale(kLineGap);
    }
    int right = width - Scale(kButtonMargin);
    for (int i = 2; i >= 0; --i) {
        CSomButton4& button = buttons_[i];
        SetWndPos(&button, right - button.Width(), height - button.Height() - Scale(kButtonMargin));
        right -= button.Width() + Scale(kButtonGap);
    }
}

LRESULT CMsgBoxDialog::OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    WORD id = LOWORD(wParam);
    if (HIWORD(wParam) != 0) return 0;
    // The dialog manager turns Enter into IDOK and Esc into IDCANCEL with no sender: they
    // stand for the default and the cancel button of this box's type.
    if (lParam == 0 && (id == IDOK || id == IDCANCEL)) {
        const auto* focused = static_cast<const CSomWnd*>(FocusWnd());
        if (id == IDOK)
            id = focused && focused->CanFocus() ? static_cast<WORD>(focused->Id()) : DefaultButtonId();
        else
            id = CancelButtonId();
        fw::LogStep(L"message box: key for button %u", id);
        if (id == 0) {
            // Esc on a box with neither Cancel nor a single button closes it as WM_CLOSE does.
            if (LOWORD(wParam) == IDCANCEL) EndDialog(defaultResult_);
            return 0;
        }
    }
    if (EndsTheBox(id)) EndDialog(id);
    return 0;  // other commands are swallowed
}

WORD CMsgBoxDialog::DefaultButtonId() const {
    // MB_DEFBUTTON1 to 3 count the shown buttons from the left, as the system's box does.
    const ButtonSlot* slots = ButtonsForType(type_);
    const UINT wanted = (type_ & MB_DEFMASK) >> 8;
    UINT shown = 0;
    WORD first = 0;
    for (int i = 0; i < 3; ++i) {
        if (!slots[i].visible) continue;
        if (!first) first = slots[i].id;
        if (shown++ == wanted) return slots[i].id;
    }
    return first;
}

WORD CMsgBoxDialog::CancelButtonId() const {
    // The Cancel button, or the only button; a Yes/No box has neither and ignores Esc.
    const ButtonSlot* slots = ButtonsForType(type_);
    int shown = 0;
    WORD only = 0;
    for (int i = 0; i < 3; ++i) {
        if (!slots[i].visible) continue;
        if (slots[i].id == IDCANCEL) return IDCANCEL;
        ++shown;
        only = slots[i].id;
    }
    return shown == 1 ? only : 0;
}

LRESULT CMsgBoxDialog::OnClose(UINT, WPARAM, LPARAM, bool&) {
    logo_.reset();
    EndDialog(defaultResult_);
    return 0;
}

LRESULT CMsgBoxDialog::OnDestroy(UINT, WPARAM, LPARAM, bool&) {
    accessible_.Disconnect();
    lines_.clear();
    return 0;
}

CSomButton4* CMsgBoxDialog::ButtonWithId(WORD id) {
    const ButtonSlot* slots = ButtonsForType(type_);
    for (int i = 0; i < 3; ++i)
        if (slots[i].visible && slots[i].id == id) return &buttons_[i];
    return nullptr;
}

LRESULT CMsgBoxDialog::OnLButtonDown(UINT, WPARAM, LPARAM, bool&) {
    DragMove();
    return 0;
}

}  // namespace skin
