#include "skin/som_button3.h"

namespace skin {

// At creation a strip that failed to load leaves the size the creator gave.
void CSomButton3::SizeToStrip() {
    if (strip_ && strip_->FrameWidth() != 0 && (Style() & kSomAutoSize))
        ResizeSelf(strip_->FrameWidth(), strip_->FrameHeight());
}

void CSomButton3::SetStrip(CSomBitmap* strip) {
    strip_ = strip;
    if (strip_ && (Style() & kSomAutoSize)) ResizeSelf(strip_->FrameWidth(), strip_->FrameHeight());
    Invalidate();
}

void CSomButton3::OnCreate() {
    CSomClickable::OnCreate();
    SizeToStrip();
}

void CSomButton3::Paint(HDC dc, int clipX, int part) {
    if (strip_) strip_->DrawFrame(dc, 0, 0, StateIndex());
    if (overlay_) {
        int x = (Width() - overlay_->FrameWidth()) / 2;
        int y = (Height() - overlay_->FrameHeight()) / 2;
        overlay_->DrawFrame(dc, x, y, overlayFrame_);
    }
}

}  // namespace skin
