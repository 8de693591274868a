/*
 * Keeps a borrowed image and a frame number, fits the control's size and transparency to the
 * image, and paints nothing while no image is set.
 */
#include "skin/som_image_wnd.h"

namespace skin {

void CSomImageWnd::SetImage(CSomBitmap* image, int frame) {
    image_ = image;
    frame_ = frame;
    ApplyImageLayout();
    Invalidate();
}

void CSomImageWnd::ApplyImageLayout() {
    if (!image_) return;
    if (Style() & kSomAutoSize) ResizeSelf(image_->FrameWidth(), image_->FrameHeight());
    SetStyleBit(kSomTransparent, image_->HasAlpha());
}

void CSomImageWnd::Paint(HDC dc, int clipX, int part) {
    if (image_) image_->DrawFrame(dc, 0, 0, frame_);
}

}  // namespace skin
