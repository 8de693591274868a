#pragma once
// What the dialog tests share: GDI+ for the whole program, a way to act inside a modal
// dialog's loop, the dialog's client area painted into a readable 32-bit canvas, and a guard
// that stops the caption-area drag (which would wait for a real mouse button) and counts it.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "canvas.h"
#include "framework/dialog_impl.h"
#include "framework/unique_handle.h"

namespace dialogtest {

// Runs dialog modally; once it is visible, whileUp runs inside its loop and must end it
// (directly or by posting). A dialog still up after 10 s is ended with -2, so no test hangs.
INT_PTR RunModal(fw::CIndirectDialogImpl& dialog, const std::function<void(HWND)>& whileUp,
                 HWND owner = nullptr);

using testsupport::Canvas;

// The window's client area as WM_PRINTCLIENT paints it.
Canvas RenderClient(HWND window);

// While it lives, system move commands on this thread are refused and counted.
class DragGuard {
public:
    DragGuard();
    ~DragGuard();
    DragGuard(const DragGuard&) = delete;
    DragGuard& operator=(const DragGuard&) = delete;
    int Count() const;
};

// Sends a press and release at client coordinates through the window procedure.
void Click(HWND window, int x, int y);
void Press(HWND window, int x, int y);

}  // namespace dialogtest
