#include "skin/som_wnd.h"

#include "skin/som_wnd_manager_iface.h"

namespace skin {

void CSomWnd::Create(ISomWndManager* manager, const SomWndArgs& args) {
    user1_ = args.user1;
    user2_ = args.user2;
    style_ = args.style;
    id_ = args.id;
    rect_ = {args.x, args.y, args.x + args.width, args.y + args.height};
    manager_ = manager;
    if (manager_) manager_->AddWnd(this);
    OnCreate();
    OnMove(args.x, args.y);
    OnSize(args.width, args.height);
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

void CSomWnd::SetLeft(int x) {
    if (manager_) manager_->SetWndPos(this, x, rect_.top);
}

void CSomWnd::Detach() {
    style_ = 0;
    id_ = 0;
    rect_ = {};
    manager_ = nullptr;
    user1_ = user2_ = 0;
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
