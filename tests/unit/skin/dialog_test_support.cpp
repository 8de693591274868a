/*
 * Drives modal dialogs from inside their own message loop. RunModal starts a thread timer and
 * enters the loop, which then dispatches ModalTick; the tick finds its run through a file-wide
 * pointer and calls the test's function once the dialog is visible. DragGuard keeps its hook and
 * count in file-wide variables too, so one run and one guard can be active at a time. The mouse
 * helpers send messages straight to the window procedure, without moving the real pointer.
 */
#include "dialog_test_support.h"

#include <gtest/gtest.h>

#include "wine_test_environment.h"

namespace dialogtest {
namespace {

const bool kUnmanagedWindows = testsupport::UseUnmanagedWindows();
const bool kGdiplus = testsupport::UseGdiplus();

struct ModalRun {
    fw::CIndirectDialogImpl* dialog = nullptr;
    const std::function<void(HWND)>* whileUp = nullptr;
    bool done = false;
    DWORD start = 0;
};
// A timer procedure gets no user data, so the tick reaches the current run through this pointer.
ModalRun* currentRun = nullptr;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR timer, DWORD) {
    ModalRun* run = currentRun;
    if (!run || !run->dialog->Handle()) return;
    if (!run->done && ::IsWindowVisible(run->dialog->Handle())) {
        // Set before the call, because the function may pump messages and let another tick in,
        // which must not call it a second time.
        run->done = true;
        (*run->whileUp)(run->dialog->Handle());
    } else if (::GetTickCount() - run->start > 10000) {
        run->dialog->EndDialog(-2);
    }
}

int dragCount = 0;
HHOOK dragHook = nullptr;

LRESULT CALLBACK RefuseDrag(int code, WPARAM wParam, LPARAM lParam) {
    // The low four bits of a system command carry extra information: a caption drag arrives as
    // 0xF012, and masking gives SC_MOVE, 0xF010. Returning non-zero from the hook stops the
    // command.
    if (code == HCBT_SYSCOMMAND && (wParam & 0xFFF0) == SC_MOVE) {
        ++dragCount;
        return 1;
    }
    return ::CallNextHookEx(dragHook, code, wParam, lParam);
}

}  // namespace

INT_PTR RunModal(fw::CIndirectDialogImpl& dialog, const std::function<void(HWND)>& whileUp, HWND owner) {
    ModalRun run;
    run.dialog = &dialog;
    run.whileUp = &whileUp;
    run.start = ::GetTickCount();
    currentRun = &run;
    // With no window, SetTimer picks the id itself, and that returned id is the one needed to stop
    // the timer.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ModalTick);
    INT_PTR result = dialog.DoModal(owner);
    ::KillTimer(nullptr, timer);
    currentRun = nullptr;
    return result;
}

Canvas RenderClient(HWND window) {
    RECT client;
    ::GetClientRect(window, &client);
    Canvas canvas(client.right, client.bottom);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
    ::GdiFlush();
    return canvas;
}

DragGuard::DragGuard() {
    dragCount = 0;
    dragHook = ::SetWindowsHookExW(WH_CBT, RefuseDrag, nullptr, ::GetCurrentThreadId());
}
DragGuard::~DragGuard() {
    ::UnhookWindowsHookEx(dragHook);
    dragHook = nullptr;
}
int DragGuard::Count() const { return dragCount; }

void Press(HWND window, int x, int y) {
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void Click(HWND window, int x, int y) {
    Press(window, x, y);
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace dialogtest
