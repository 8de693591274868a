/*
 * Keeps a control's own state and passes repaints and resizes to its manager; without a manager,
 * repaints are dropped and a resize only changes the rectangle.
 */
#include "skin/som_wnd.h"

#include "skin/som_wnd_manager_iface.h"

namespace skin {

void CSomWnd::Create(ISomWndManager* manager, const SomWndArgs& args) {
    style_ = args.style;
    id_ = args.id;
    rect_ = {args.x, args.y, args.x + args.width, args.y + args.height};
    manager_ = manager;
    if (manager_) manager_->AddWnd(this);
    // Comes last, because an override may resize the control or set style bits, which needs the
    // stored fields and the manager in place.
    OnCreate();
}

bool CSomWnd::Show(bool visible) {
    const bool was = IsVisible();
    if (visible == was) return was;
    SetStyleBit(kSomVisible, visible);
    // Forced: a control being hidden is not painted, so only the host background covers it.
    if (manager_) manager_->InvalidateWnd(this, nullptr, true, 0);
    return was;
}

bool CSomWnd::Enable(bool enabled) {
    const bool was = IsEnabled();
    if (enabled == was) return was;
    SetStyleBit(kSomDisabled, !enabled);
    Invalidate();
    return was;
}

void CSomWnd::Invalidate(const RECT* partRect, int part) {
    if (manager_) manager_->InvalidateWnd(this, partRect, false, part);
}

void CSomWnd::Detach() {
    // Clearing the style also clears the visible bit, so a detached control reads as hidden until
    // Create.
    style_ = 0;
    id_ = 0;
    rect_ = {};
    manager_ = nullptr;
}

void CSomWnd::ResizeSelf(int width, int height) {
    if (manager_) {
        manager_->SetWndSize(this, width, height);
    } else {
        rect_.right = rect_.left + width;
        rect_.bottom = rect_.top + height;
    }
}

}  // namespace skin
