#pragma once
// Shows one frame of a skin image. Never claims a click. With the auto-size style it takes
// the frame's size; it is transparent exactly when the image has alpha.
#include "skin/som_bitmap.h"
#include "skin/som_wnd.h"

namespace skin {

class CSomImageWnd : public CSomWnd {
public:
    void SetImage(CSomBitmap* image, int frame);
    CSomBitmap* Image() const { return image_; }
    int Frame() const { return frame_; }

    void OnCreate() override { ApplyImageLayout(); }
    void Paint(HDC dc, int clipX, int part) override;

private:
    void ApplyImageLayout();

    CSomBitmap* image_ = nullptr;  // not owned
    int frame_ = 0;
};

}  // namespace skin
