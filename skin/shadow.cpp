/*
 * Keeps a layered window wrapped around another window's rectangle and paints the skin's shadow
 * image into it. FollowWindow reads the target's rectangle and hands it to FollowRect, which
 * places the window; a change of size then arrives as WM_WINDOWPOSCHANGED, and that handler
 * refreshes the layer. While the window exists it is also a filter in the module's message loop,
 * added in OnCreate and removed in OnDestroy.
 */
#include "skin/shadow.h"

#include "framework/app_module.h"
#include "skin/dpi_scale.h"
#include "skin/som_skin.h"

namespace skin {

// The window goes while the object is still a CShadow, so that WM_DESTROY can reach OnDestroy and
// take the filter out of the loop.
CShadow::~CShadow() { DestroyWindow(); }

fw::WindowClassInfo CShadow::GetWndClassInfo() const {
    fw::WindowClassInfo info;
    info.name = L"QTarvoInstallerShadowClass";
    info.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return info;
}

HWND CShadow::Create() { return fw::CWindowImpl::Create(nullptr, nullptr, nullptr, kStyle, kExStyle); }

bool CShadow::FollowWindow(HWND target) {
    if (!::IsWindow(target)) return false;
    RECT rect;
    ::GetWindowRect(target, &rect);
    return FollowRect(rect, target);
}

bool CShadow::FollowRect(const RECT& rect, HWND target) {
    if (!IsWindow()) return false;
    // With a scaled margin of 20, a target from x = 100 to 500 gives 80 to 520, a width of 440.
    RECT around = rect;
    ::InflateRect(&around, Scale(kShadowMargin), Scale(kShadowMargin));
    // A valid target is the window to insert behind; otherwise SWP_NOZORDER makes the call ignore
    // that argument and the stacking stays as it is.
    const UINT flags = SWP_NOACTIVATE | (::IsWindow(target) ? 0 : SWP_NOZORDER);
    return ::SetWindowPos(Handle(), target, around.left, around.top, around.right - around.left,
                          around.bottom - around.top, flags) != FALSE;
}

void CShadow::PaintLayer(HDC dc) {
    ++renders_;
    RECT clip;
    ::GetClipBox(dc, &clip);
    DrawBackground(dc, &clip);
    PaintWnds(dc, &clip);
}

void CShadow::DrawBackground(HDC dc, const RECT*) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    Skin().shadow.Draw(dc, 0, 0, client.right, client.bottom, 0);
}

bool CShadow::PreTranslateMessage(MSG* msg) { return IsWindow() && ::IsDialogMessageW(Handle(), msg); }

LRESULT CShadow::OnCreate(UINT, WPARAM, LPARAM, bool& handled) {
    loop_ = fw::Module().GetMessageLoop();
    if (loop_) loop_->AddMessageFilter(this);
    handled = false;
    return 0;
}

LRESULT CShadow::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    if (loop_) loop_->RemoveMessageFilter(this);
    loop_ = nullptr;
    handled = false;
    return 0;
}

LRESULT CShadow::OnClose(UINT, WPARAM, LPARAM, bool&) {
    DestroyWindow();
    ::PostQuitMessage(0);
    return 0;
}

LRESULT CShadow::OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // A move alone keeps the surface: its content depends only on the size.
    if (!(pos->flags & SWP_NOSIZE) && pos->cx > 0 && pos->cy > 0) Refresh(Handle());
    handled = false;
    return 0;
}

}  // namespace skin
