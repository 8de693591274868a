/*
 * Lets one host window carry many windowless controls. ProcessManagerMessage binds to the window
 * on the first message it gets and turns mouse, paint, timer and capture messages into calls on
 * the controls; a false return lets the host's own handlers go on. At most one control is hovered
 * and one holds the capture, and the capture decides where mouse messages go before any hit test.
 * The order of controls_ sets both hit and paint priority. Teardown on WM_DESTROY detaches the
 * controls, which stay owned by the host.
 */
#include "skin/som_wnd_manager.h"

#include <algorithm>

#include "framework/unique_handle.h"
#include "skin/paint_resources.h"

namespace skin {
namespace {

// Unsigned on purpose: during capture a pointer left of or above the client area lands far
// right or below, outside every control.
POINT PointFromLParam(LPARAM lParam) {
    return {static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
}

POINT ToControl(const CSomWnd* control, POINT pt) {
    return {pt.x - control->Rect().left, pt.y - control->Rect().top};
}

}  // namespace

bool CSomWndManager::ProcessManagerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result) {
    // WM_NCDESTROY comes after the teardown: binding then would tie the manager to a dead window.
    if (!host_ && message != WM_NCDESTROY) Bind(hwnd);

    switch (message) {
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header && header->code == TTN_GETDISPINFOW) {
                result = 0;
                return HandleGetDispInfo(reinterpret_cast<NMTTDISPINFOW*>(lParam));
            }
            return false;
        }
        case WM_MOUSEMOVE:
            return OnMouseMoveMessage(lParam, result);
        case WM_ERASEBKGND:
            // Claims the erase without drawing; WM_PAINT lays the background itself, so nothing
            // flashes in between.
            result = 1;
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            PaintAll(dc, ps.rcPaint);
            ::EndPaint(hwnd, &ps);
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT clip;
            ::GetClipBox(dc, &clip);
            PaintAll(dc, clip);
            result = 0;
            return true;
        }
        case WM_SETCURSOR:
            return OnSetCursorMessage(result);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return OnButtonMessage(message, lParam, result);
        case WM_TIMER:
            if (wParam != IDT_SOMWND_TICK) return false;
            OnTickTimer();
            result = 1;
            return true;
        case WM_CAPTURECHANGED:
            if (!capture_) return false;
            LoseCapture();
            result = 0;
            return true;
        case WM_SETREDRAW:
            // Noted for InvalidateWnd; the false return still lets the window's default handling
            // see the message.
            redraw_ = wParam != 0;
            return false;
        case WM_DESTROY:
            Teardown();
            return false;
        default:
            return false;
    }
}

void CSomWndManager::Bind(HWND hwnd) {
    host_ = hwnd;
    ::SetTimer(hwnd, IDT_SOMWND_TICK, kSomTickMs, nullptr);
}

// The first match in list order wins. PaintWnds draws in the same order and cuts each finished
// control out of the clip, so the control on top is also the one that gets the click; change both
// together.
CSomWnd* CSomWndManager::HitTest(POINT pt) const {
    for (CSomWnd* control : controls_) {
        if (control->IsVisible() && control->IsEnabled() && ::PtInRect(&control->Rect(), pt)) return control;
    }
    return nullptr;
}

bool CSomWndManager::OnMouseMoveMessage(LPARAM lParam, LRESULT& result) {
    POINT pt = PointFromLParam(lParam);
    result = 0;
    // The captured control gets each move, even from outside its rectangle: with its left edge at
    // 100, a pointer at 90 is passed on as -10.
    if (CSomWnd* captured = capture_) {
        bool inside = ::PtInRect(&captured->Rect(), pt) != FALSE;
        if (!inside && hover_ == captured) {
            hover_ = nullptr;
            captured->OnMouseLeave();
        } else if (inside && !hover_) {
            hover_ = captured;
            captured->OnMouseEnter(ToControl(captured, pt));
        }
        result = captured->OnMouseMove(ToControl(captured, pt));
        return true;
    }

    CSomWnd* hit = HitTest(pt);
    if (hit != hover_) {
        CSomWnd* old = hover_;
        hover_ = hit;
        if (old) old->OnMouseLeave();
        if (hit) hit->OnMouseEnter(ToControl(hit, pt));
    }
    if (!hit) return true;  // a move over no control is swallowed
    hit->OnMouseMove(ToControl(hit, pt));
    return false;
}

bool CSomWndManager::OnButtonMessage(UINT message, LPARAM lParam, LRESULT& result) {
    POINT pt = PointFromLParam(lParam);
    // Read before the handler runs, since the handler may take or drop the capture. A message that
    // came under capture is consumed whatever the answer; otherwise a zero answer lets the host
    // handle it too.
    bool captured = capture_ != nullptr;
    CSomWnd* target = captured ? capture_ : HitTest(pt);
    if (!target) return false;  // the host sees the press (a skinned dialog drags itself)
    POINT local = ToControl(target, pt);
    LRESULT answer = 0;
    switch (message) {
        case WM_LBUTTONDOWN:
            answer = target->OnLButtonDown(local) ? 1 : 0;
            break;
        case WM_LBUTTONUP:
            answer = target->OnLButtonUp(local);
            break;
        default:
            answer = target->OnLButtonDblClk(local);
            break;
    }
    if (captured) {
        result = answer;
        return true;
    }
    result = 0;
    return answer != 0;
}

bool CSomWndManager::OnSetCursorMessage(LRESULT& result) {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(host_, &pt);
    CSomWnd* target = capture_ ? capture_ : HitTest(pt);
    if (!target) return false;
    bool handled = target->OnSetCursor(ToControl(target, pt));
    result = handled ? TRUE : FALSE;
    return handled;
}

void CSomWndManager::OnTickTimer() {
    // Mouse moves stop once the pointer is outside the host, so the tick checks for that. The
    // window test also catches another window lying over the host. Under capture the moves keep
    // coming and OnMouseMoveMessage does this work.
    if (hover_ && !capture_) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        RECT client;
        ::GetClientRect(host_, &client);
        ::MapWindowPoints(host_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!::PtInRect(&client, cursor) || ::WindowFromPoint(cursor) != host_) {
            CSomWnd* left = hover_;
            hover_ = nullptr;
            left->OnMouseLeave();
        }
    }
}

void CSomWndManager::Teardown() {
    if (host_) ::KillTimer(host_, IDT_SOMWND_TICK);
    // Leave comes before the loss of capture: a text control then has no hovered link left, so
    // ending its press during destruction follows none. Both calls run while the controls are
    // still attached.
    if (CSomWnd* left = hover_) {
        hover_ = nullptr;
        left->OnMouseLeave();
    }
    if (capture_) LoseCapture();
    std::vector<CSomWnd*> controls = controls_;
    for (CSomWnd* control : controls) control->Detach();
    redraw_ = true;
    immediatePaint_ = true;
    host_ = nullptr;
    capture_ = hover_ = focus_ = nullptr;
    focusMarkShown_ = false;
    controls_.clear();
}

void CSomWndManager::PaintAll(HDC dc, const RECT& rect) {
    DrawBackground(dc, &rect);
    PaintWnds(dc, &rect);
}

void CSomWndManager::AddWnd(CSomWnd* control) {
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
}

void CSomWndManager::RemoveWnd(CSomWnd* control) {
    if (control == capture_) {
        ReleaseCapture(control);
        if (capture_ == control) LoseCapture();
    }
    if (control == hover_) {
        hover_ = nullptr;
        control->OnMouseLeave();
    }
    if (control == focus_) focus_ = nullptr;
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void CSomWndManager::LoseCapture() {
    CSomWnd* lost = capture_;
    // Cleared first, so a ReleaseCapture from inside OnCaptureLost finds no holder and does not
    // end the capture twice.
    capture_ = nullptr;
    if (lost) lost->OnCaptureLost();
}

void CSomWndManager::SetCapture(CSomWnd* control) {
    if (capture_) LoseCapture();
    capture_ = control;
    if (host_ && ::GetCapture() != host_) ::SetCapture(host_);
}

void CSomWndManager::ReleaseCapture(CSomWnd* control) {
    if (!control || control != capture_) return;
    if (host_ && ::GetCapture() == host_) {
        ::ReleaseCapture();  // WM_CAPTURECHANGED ends the control's capture
    }
    // The platform capture was gone already (taken by another window or never held): no
    // WM_CAPTURECHANGED will come, so end the control's capture here.
    if (capture_ == control) LoseCapture();
}

LRESULT CSomWndManager::SendHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return host_ ? ::SendMessageW(host_, message, wParam, lParam) : 0;
}

void CSomWndManager::NotifyCommand(CSomWnd* sender, uint16_t code, uint16_t id) {
    // Sent, not posted, so the host's handler has finished when this returns. lParam holds the
    // control's address where a real child window would put its handle, so it must not be passed
    // to window functions.
    SendHostMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(sender));
}

void CSomWndManager::PostHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (host_) ::PostMessageW(host_, message, wParam, lParam);
}

void CSomWndManager::InvalidateHostRect(const RECT& rect) {
    if (host_) ::InvalidateRect(host_, &rect, FALSE);
}

void CSomWndManager::MoveAndSize(CSomWnd* control, const RECT& next) {
    bool visible = control->IsVisible();
    // Both the old and the new rectangle are invalidated, so the background returns where the
    // control was. A hidden control only changes its numbers.
    if (visible) InvalidateHostRect(control->rect_);
    control->rect_ = next;
    if (visible) {
        InvalidateHostRect(next);
        if (immediatePaint_ && host_) ::UpdateWindow(host_);
    }
}

void CSomWndManager::SetWndRect(CSomWnd* control, int x, int y, int width, int height) {
    const RECT& old = control->Rect();
    RECT next = {x, y, x + width, y + height};
    if (::EqualRect(&old, &next)) return;
    MoveAndSize(control, next);
}

void CSomWndManager::SetWndSize(CSomWnd* control, int width, int height) {
    const RECT& old = control->Rect();
    RECT next = {old.left, old.top, old.left + width, old.top + height};
    if (::EqualRect(&old, &next)) return;
    MoveAndSize(control, next);
}

void CSomWndManager::SetWndPos(CSomWnd* control, int x, int y) {
    RECT next = control->Rect();
    if (next.left == x && next.top == y) return;
    ::OffsetRect(&next, x - next.left, y - next.top);
    MoveAndSize(control, next);
}

void CSomWndManager::InvalidateWnd(CSomWnd* control, const RECT* partRect, bool force, int part) {
    if (!redraw_ || !host_) return;
    bool visible = control->IsVisible();
    // A visible control gets the background only if transparent. A hidden one is touched only when
    // forced, and then the background alone is drawn, which is how Show(false) wipes it.
    bool background = visible ? control->IsTransparent() : force;
    if (!visible && !force) return;

    RECT rect = control->Rect();
    if (partRect) {
        // A part {30, 0, 80, 20} of a control at (100, 50) becomes {130, 50, 180, 70} in the host,
        // then is cut to the control.
        RECT moved = *partRect;
        ::OffsetRect(&moved, control->Rect().left, control->Rect().top);
        if (!::IntersectRect(&rect, &moved, &control->Rect())) return;
    } else if (::IsRectEmpty(&rect)) {
        return;
    }

    if (!immediatePaint_) {
        // The part number is dropped here: the later WM_PAINT draws whole controls, clipped to the
        // invalid area.
        InvalidateHostRect(rect);
        return;
    }
    fw::ScopedWindowDc dc(host_);
    if (!dc) return;
    ::IntersectClipRect(dc.get(), rect.left, rect.top, rect.right, rect.bottom);
    // The clip set above protects the rest of a transparent control: PaintWnd fills the background
    // under all of it but then draws only the part.
    PaintWnd(dc.get(), control, visible, background, false, part);
}

void CSomWndManager::PaintWnd(HDC dc, CSomWnd* control, bool draw, bool background, bool exclude, int part) {
    const RECT rect = control->Rect();
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    HDC target = dc;
    if (background) {
        // A control that fits is composed in the back buffer and copied in one step, so it does
        // not flash. A larger one is drawn straight into dc, as is a background with no control
        // over it.
        if (draw && width <= kBackBufferWidth && height <= kBackBufferHeight && BackBuffer()) {
            target = BackBuffer();
            ::SetViewportOrgEx(target, -rect.left, -rect.top, nullptr);
        }
        // Draws in client coordinates; for a control at (100, 50) the shifted origin puts that
        // client point at the buffer's (0, 0).
        DrawBackground(target, &rect);
    }
    if (!draw) return;

    if (target == dc) {
        // Paint expects its corner at (0, 0), so the origin moves to the control and goes back
        // before the clip is changed in client coordinates.
        POINT old;
        ::OffsetViewportOrgEx(dc, rect.left, rect.top, &old);
        control->Paint(dc, -1, part);
        PaintFocusMark(dc, control);
        ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    } else {
        ::SetViewportOrgEx(target, 0, 0, nullptr);
        control->Paint(target, -1, part);
        PaintFocusMark(target, control);
        ::BitBlt(dc, rect.left, rect.top, width, height, target, 0, 0, SRCCOPY);
    }
    if (exclude) ::ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void CSomWndManager::PaintWnds(HDC dc, const RECT* rect) {
    RECT area;
    if (rect)
        area = *rect;
    else
        ::GetClipBox(dc, &area);
    std::vector<CSomWnd*> controls = controls_;
    for (CSomWnd* control : controls) {
        RECT overlap;
        if (!control->IsVisible() || !::IntersectRect(&overlap, &control->Rect(), &area)) continue;
        PaintWnd(dc, control, true, control->IsTransparent(), true, 0);
    }
}

// The class brush is the fallback for hosts that do not override this; without a brush the area
// stays as it was.
void CSomWndManager::DrawBackground(HDC dc, const RECT* rect) {
    if (!host_) return;
    auto brush = reinterpret_cast<HBRUSH>(::GetClassLongPtrW(host_, GCLP_HBRBACKGROUND));
    if (!brush) return;
    RECT area;
    if (rect)
        area = *rect;
    else
        ::GetClipBox(dc, &area);
    ::FillRect(dc, &area, brush);  // also takes COLOR_xxx + 1 values
}

int CSomWndManager::AddToolTip(CSomWnd* control, int subTool, const RECT* partRect) {
    return AddTool(control, subTool, partRect);
}

void CSomWndManager::RemoveToolTips(CSomWnd* control) { RemoveTools(control); }

// A flag, not a count: after two calls a single EndDeferPaint resumes immediate painting. Until
// then, changes only add to the host's invalid area.
void CSomWndManager::BeginDeferPaint() { immediatePaint_ = false; }

void CSomWndManager::EndDeferPaint() {
    immediatePaint_ = true;
    if (redraw_ && host_) ::UpdateWindow(host_);
}

}  // namespace skin
