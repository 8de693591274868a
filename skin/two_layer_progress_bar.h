#pragma once
// A progress bar of two image controls in a host's manager: a track and a fill of the same
// width. The fill slides in from the left, x = bar x + percent * width / 100 - width, so at
// 0 % it lies entirely left of the bar and at 100 % covers the track exactly.
#include <cstdint>
#include <memory>

#include "skin/som_bitmap.h"
#include "skin/som_image_wnd.h"
#include "skin/som_wnd_manager_iface.h"

namespace skin {

class C2LayerProgressBar {
public:
    virtual ~C2LayerProgressBar() = default;

    // Both controls start hidden and take the size of their images.
    void Create(ISomWndManager* manager, uint32_t user, uint32_t trackId, uint32_t fillId);
    void Place(int x, int y);
    void ShowBar(bool visible);
    // percent 0 to 100; repaints the fill at once.
    void SetPercent(unsigned percent);

    unsigned Percent() const { return percent_; }
    const CSomImageWnd& Track() const { return track_; }
    CSomImageWnd& Track() { return track_; }
    const CSomImageWnd& Fill() const { return fill_; }

private:
    uint32_t user_ = 0;
    int x_ = 0;
    int y_ = 0;
    unsigned percent_ = 0;
    std::unique_ptr<CSomBitmap> fillImage_;
    CSomImageWnd fill_;
    std::unique_ptr<CSomBitmap> trackImage_;
    CSomImageWnd track_;
};

}  // namespace skin
