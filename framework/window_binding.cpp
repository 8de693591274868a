/*
 * Ties a window to its object through a pointer in a window slot: WindowProc stores it at
 * WM_NCCREATE, Dispatch looks it up for each message and clears it after WM_NCDESTROY, and what
 * the object leaves falls through to DefWindowProcW.
 */
#include "framework/window_binding.h"

namespace fw {

void CMessageTarget::Bind(CMessageTarget* target, HWND window, int slot) {
    target->window_ = window;
    ::SetWindowLongPtrW(window, slot, reinterpret_cast<LONG_PTR>(target));
}

void CMessageTarget::Unbind(int slot) {
    // The exchange makes a second Unbind do nothing, as the handle is already null.
    if (HWND window = window_.exchange(nullptr)) ::SetWindowLongPtrW(window, slot, 0);
}

bool CMessageTarget::Dispatch(HWND window, int slot, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) {
    auto* target = reinterpret_cast<CMessageTarget*>(::GetWindowLongPtrW(window, slot));
    if (!target) return false;
    const bool handled = target->ProcessWindowMessage(window, message, wParam, lParam, result);
    // Unbound only after the handler has run, so the handler must not delete target.
    if (message == WM_NCDESTROY) target->Unbind(slot);
    return handled;
}

LRESULT CALLBACK CMessageTarget::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* target = static_cast<CMessageTarget*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (target) Bind(target, hwnd, GWLP_USERDATA);
    }
    LRESULT result = 0;
    if (!Dispatch(hwnd, GWLP_USERDATA, message, wParam, lParam, result))
        result = ::DefWindowProcW(hwnd, message, wParam, lParam);
    return result;
}

}  // namespace fw
