#pragma once
// The skinned message box: a logo, the icon of its type (information, warning or error), one markup line per
// "\n"-separated piece of the text, and up to three text buttons chosen by the low four bits of the type
// (MB_OK ... MB_CANCELTRYCONTINUE), captioned from the process-wide caption table
// (skin/message_box.h). Sized to its text, centred over its owner; ends with the id of the
// button pressed, or with the default result (IDOK for MB_OK, IDCANCEL otherwise) on WM_CLOSE.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/controls_accessible.h"
#include "skin/som_bitmap.h"
#include "skin/som_button4.h"
#include "skin/som_dialog.h"
#include "skin/som_text_wnd.h"

namespace skin {

// The pieces of a message text split at every backslash-n pair (not at line feeds); empty
// pieces count.
std::vector<std::wstring> SplitMessageLines(const std::wstring& text);

class CMsgBoxDialog : public CLFDialog, public IAccessibleItems {
public:
    // logoImageId 0 takes the plain logo.
    CMsgBoxDialog(int logoImageId, const std::wstring& text, UINT type, const std::wstring& caption);
    ~CMsgBoxDialog() override;

    // Replaces CSomDialog's map: no close button, no rounded corners.
    BEGIN_MSG_MAP(CMsgBoxDialog)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_GETOBJECT, OnGetObject)
    END_MSG_MAP()

    void DrawBackground(HDC dc, const RECT* rect) override;
    // Readers get the lines as texts and the shown buttons (skin/msg_box_accessible.cpp).
    std::vector<AccessibleItem> AccessibleItems() override;
    CSomWnd* FocusedControl() override { return FocusWnd(); }

    const std::vector<std::unique_ptr<CSomTextWnd>>& Lines() const { return lines_; }
    const CSomButton4& Button(int index) const { return buttons_[index]; }
    INT_PTR DefaultResult() const { return defaultResult_; }
    const CSomBitmap* Icon() const { return icon_; }

    static constexpr COLORREF kLineColor = 0x323232;
    // The suite's blue, dark enough on the white button face (4.5 : 1).
    static constexpr COLORREF kButtonCaptionColor = 0xB36A00;
    // At 96 DPI, drawn at Scale of it (skin/dpi_scale.h).
    static constexpr int kButtonWidth = 138;
    static constexpr int kButtonHeight = 30;

private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, bool& handled);
    LRESULT OnClose(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnSize(UINT, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, bool&);
    // Tab and the arrow keys move between the buttons, Space presses the focused one (the
    // dialog manager turns Enter and Esc into commands, see OnCommand).
    LRESULT OnGetDlgCode(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, bool& handled);
    LRESULT OnGetObject(UINT, WPARAM wParam, LPARAM lParam, bool& handled);
    void NotifyFocus();

    // What Enter and Esc press; 0 for none.
    WORD DefaultButtonId() const;
    WORD CancelButtonId() const;
    CSomButton4* ButtonWithId(WORD id);
    void CreateButtons();
    void SizeToText();
    void Layout(int width, int height);

    std::vector<std::unique_ptr<CSomTextWnd>> lines_;
    CSomButton4 buttons_[3];
    UINT type_;
    std::unique_ptr<CSomBitmap> logo_;
    CSomBitmap* buttonBackground_;
    CSomBitmap* icon_;
    INT_PTR defaultResult_ = IDOK;
    std::wstring caption_;
    std::wstring text_;
    bool initialised_ = false;
    CAccessibleHost accessible_;
};

}  // namespace skin
