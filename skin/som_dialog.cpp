/*
 * Gives a dialog a skin background, rounded corners, a close button and dragging by its client
 * area. The template is built in memory; OnInitDialog creates the button, and OnSize then keeps
 * the region and the button in step with the window. Commands in the accepted id range end the
 * dialog with that id as its result.
 */
#include "skin/som_dialog.h"

#include "framework/unique_handle.h"
#include "skin/som_skin.h"

namespace skin {

void CSomDialog::DoInitTemplate(fw::CMemDlgTemplate& dialogTemplate) {
    dialogTemplate.Create(dialogStyle_, dialogExStyle_, 0, 0, 187, 98, L"", L"MS Shell Dlg", 8);
}

void CSomDialog::DrawBackground(HDC dc, const RECT*) {
    if (!background_ || !Handle()) return;
    RECT client;
    ::GetClientRect(Handle(), &client);
    background_->Draw(dc, 0, 0, client.right, client.bottom, 0);
}

void CSomDialog::SetRegion(int width, int height) {
    // The right and bottom edges of a region are exclusive, hence the + 1.
    fw::UniqueRegion region(::CreateRoundRectRgn(0, 0, width + 1, height + 1, 7, 7));
    if (!region) return;
    // One pixel is cut just inside each corner: for 200 x 100 these are (1, 1), (198, 1), (1, 98)
    // and (198, 98).
    const POINT cuts[] = {{1, 1}, {width - 2, 1}, {1, height - 2}, {width - 2, height - 2}};
    for (const POINT& cut : cuts) {
        fw::UniqueRegion pixel(::CreateRectRgn(cut.x, cut.y, cut.x + 1, cut.y + 1));
        if (pixel) ::CombineRgn(region.get(), region.get(), pixel.get(), RGN_DIFF);
    }
    // The window owns the region once it took it.
    if (::SetWindowRgn(Handle(), region.get(), TRUE)) region.release();
}

void CSomDialog::DragMove() { ::SendMessageW(Handle(), WM_SYSCOMMAND, kDragMoveCommand, 0); }

bool CSomDialog::EndOnCommand(WPARAM wParam, WORD lowestId, WORD highestId) {
    const WORD id = LOWORD(wParam);
    // Only commands with a zero high word pass, so control notifications with another code do not
    // close the dialog.
    if (HIWORD(wParam) != 0 || id < lowestId || id > highestId) return false;
    EndDialog(id);
    return true;
}

LRESULT CSomDialog::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    DragMove();
    // The drag has ended by now; the press goes to the controls once more.
    LRESULT ignored = 0;
    ProcessManagerMessage(Handle(), message, wParam, lParam, ignored);
    return 0;
}

LRESULT CSomDialog::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    // The strip has to be set before Create, as the button takes its size from it there, and
    // PlaceCloseButton needs that width.
    closeButton_.SetStrip(closeImage_);
    closeButton_.Create(this, SomWndArgs().WithId(IDCANCEL).AutoSized());
    // The template's WM_SIZE came before the button existed.
    RECT client;
    ::GetClientRect(Handle(), &client);
    PlaceCloseButton(client.right, ::IsZoomed(Handle()) != FALSE);
    return TRUE;
}

LRESULT CSomDialog::OnSize(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // A minimized window keeps its last region and button position.
    if (wParam == SIZE_MINIMIZED) return 0;
    const int width = LOWORD(lParam), height = HIWORD(lParam);
    SetRegion(width, height);
    PlaceCloseButton(width, wParam == SIZE_MAXIMIZED);
    return 0;
}

void CSomDialog::PlaceCloseButton(int width, bool maximized) {
    // In a client area 400 wide, a button of 30 sits at x = 365, or at 368 when maximized.
    SetWndPos(&closeButton_, width - closeButton_.Width() - (maximized ? 2 : 5), 1);
}

LRESULT CSomDialog::OnCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // The range 1 to 11 includes IDCANCEL, the close button's id, so that button ends the dialog.
    handled = EndOnCommand(wParam, 1, 11);
    return 0;
}

CLFDialog::CLFDialog() {
    // Both images are only pointed to, so the skin must outlive the dialog.
    background_ = &Skin().dialogBackground;
    closeImage_ = &Skin().closeButton;
}

}  // namespace skin
