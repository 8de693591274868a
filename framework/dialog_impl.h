#pragma once
// A modal dialog run from an in-memory template (DialogBoxIndirectParamW), bound to its object
// the way fw::CWindowImpl binds windows (framework/window_binding.h): every message goes to the
// object's message map (framework/message_map.h) and what the map leaves goes to the system's
// dialog handling. The object must outlive the dialog; after WM_NCDESTROY it holds no handle.
#include <windows.h>

#include "framework/mem_dlg_template.h"
#include "framework/window_binding.h"

namespace fw {

class CIndirectDialogImpl : public CMessageTarget {
public:
    // Builds the template on first use (DoInitTemplate) and runs the dialog modally on the
    // calling thread; initParam arrives as WM_INITDIALOG's lParam. Returns the value given to
    // EndDialog, or -1 when the dialog cannot be made (GetLastError tells why).
    INT_PTR DoModal(HWND owner = nullptr, LPARAM initParam = 0);
    BOOL EndDialog(INT_PTR result);

    HWND Handle() const { return BoundWindow(); }
    bool IsWindow() const { return Handle() && ::IsWindow(Handle()); }

protected:
    virtual void DoInitTemplate(CMemDlgTemplate& dialogTemplate) = 0;

private:
    static INT_PTR CALLBACK StartDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    CMemDlgTemplate template_;
};

}  // namespace fw
