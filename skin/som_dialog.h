#pragma once
// The toolkit's modal dialogs: a borderless popup from an in-memory template, drawn from skin
// images and hosting windowless controls. CSomDialog gives a close button (id 2), dragging by
// any point no control claims, rounded corners, and ends on the commands 1 to 11 (code 0).
// CLFDialog is the same on the skin's dialog background with square corners.
#include <windows.h>

#include "framework/dialog_impl.h"
#include "framework/message_map.h"
#include "skin/som_bitmap.h"
#include "skin/som_button3.h"
#include "skin/som_wnd_manager.h"

namespace skin {

// WM_SYSCOMMAND's move through the caption area: drags the window until the button is up.
constexpr WPARAM kDragMoveCommand = SC_MOVE | HTCAPTION;

class CSomDialog : public fw::CIndirectDialogImpl, public CSomWndManager {
public:
    CSomDialog() = default;

    BEGIN_MSG_MAP(CSomDialog)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    // A rounded-rectangle region with 7 x 7 corners and the four pixels just inside them cut.
    virtual void SetRegion(int width, int height);
    // The background image stretched over the client area.
    void DrawBackground(HDC dc, const RECT* rect) override;

    const CSomButton3& CloseButton() const { return closeButton_; }
    DWORD DialogStyle() const { return dialogStyle_; }

protected:
    // 187 x 98 dialog units at (0, 0), "MS Shell Dlg" 8 points; the dialog sizes itself later.
    void DoInitTemplate(fw::CMemDlgTemplate& dialogTemplate) override;
    // Sends the caption-area move to the dialog itself.
    void DragMove();
    bool EndOnCommand(WPARAM wParam, WORD lowestId, WORD highestId);
    void PlaceCloseButton(int width, bool maximized);

    CSomButton3 closeButton_;
    CSomBitmap* background_ = nullptr;  // not owned
    CSomBitmap* closeImage_ = nullptr;  // not owned
    DWORD dialogStyle_ = WS_POPUP | WS_SYSMENU;
    DWORD dialogExStyle_ = 0;

private:
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnSize(UINT, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, bool& handled);
};

class CLFDialog : public CSomDialog {
public:
    CLFDialog();
    void SetRegion(int, int) override {}
};

}  // namespace skin
