#pragma once
// An image button: one frame of a four-state strip (normal, hover, pressed, disabled) and
// an optional overlay frame centred on it. Clicks reach the host as WM_COMMAND with its id.
#include "skin/som_bitmap.h"
#include "skin/som_clickable.h"

namespace skin {

class CSomButton3 : public CSomClickable {
public:
    // With the auto-size style the button takes the strip's frame size.
    void SetStrip(CSomBitmap* strip);
    CSomBitmap* Strip() const { return strip_; }
    // Drawn centred over the strip; assigned by the owner, painted at the next repaint.
    void SetOverlay(CSomBitmap* overlay, int frame) {
        overlay_ = overlay;
        overlayFrame_ = frame;
    }

    void OnCreate() override;
    void Paint(HDC dc, int clipX, int part) override;

private:
    void SizeToStrip();

    CSomBitmap* overlay_ = nullptr;  // not owned
    int overlayFrame_ = 0;
    CSomBitmap* strip_ = nullptr;  // not owned
};

}  // namespace skin
