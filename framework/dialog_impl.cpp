#include "framework/dialog_impl.h"

#include "framework/app_module.h"

namespace fw {
namespace {

// DialogBoxIndirectParamW hands its parameter only to WM_INITDIALOG, and messages come
// before it (WM_SETFONT): the dialog being made is found through this slot instead.
thread_local CIndirectDialogImpl* creatingDialog = nullptr;

// Messages whose reply is the dialog procedure's return value rather than DWLP_MSGRESULT.
bool RepliesDirectly(UINT message) {
    switch (message) {
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
    }
}

}  // namespace

INT_PTR CIndirectDialogImpl::DoModal(HWND owner, LPARAM initParam) {
    if (Handle()) {
        ::SetLastError(ERROR_INVALID_STATE);
        return -1;
    }
    if (!template_.IsValid()) DoInitTemplate(template_);
    if (!template_.IsValid()) {
        ::SetLastError(ERROR_OUTOFMEMORY);
        return -1;
    }
    CIndirectDialogImpl* outer = creatingDialog;  // a dialog may open another from its handlers
    creatingDialog = this;
    INT_PTR result = ::DialogBoxIndirectParamW(Module().Instance(), template_.Template(), owner,
                                               StartDialogProc, initParam);
    creatingDialog = outer;
    return result;
}

BOOL CIndirectDialogImpl::EndDialog(INT_PTR result) {
    return Handle() ? ::EndDialog(Handle(), result) : FALSE;
}

INT_PTR CALLBACK CIndirectDialogImpl::StartDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CIndirectDialogImpl* self = creatingDialog;
    if (!self) return FALSE;
    creatingDialog = nullptr;
    Bind(self, hwnd, DWLP_USER);
    ::SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(DialogProc));
    return DialogProc(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK CIndirectDialogImpl::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!Dispatch(hwnd, DWLP_USER, message, wParam, lParam, result)) return FALSE;
    if (message == WM_NCDESTROY) return TRUE;
    if (RepliesDirectly(message)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace fw
