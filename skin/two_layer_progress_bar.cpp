#include "skin/two_layer_progress_bar.h"

namespace skin {

void C2LayerProgressBar::Create(ISomWndManager* manager, uint32_t user, uint32_t trackId, uint32_t fillId) {
    user_ = user;
    // The fill is registered first so that it lies above the track in the z-order: a full
    // repaint of the host must show the same bar as the fill's own immediate repaint.
    fillImage_ = std::make_unique<CSomBitmap>(fillId, 1, kImagePng, false);
    fill_.SetImage(fillImage_.get(), 0);
    fill_.Create(manager, SomWndArgs().AutoSized().Hidden());
    trackImage_ = std::make_unique<CSomBitmap>(trackId, 1, kImagePng, false);
    track_.SetImage(trackImage_.get(), 0);
    track_.Create(manager, SomWndArgs().AutoSized().Hidden());
}

void C2LayerProgressBar::Place(int x, int y) {
    x_ = x;
    y_ = y;
    if (ISomWndManager* manager = track_.Manager()) {
        manager->SetWndPos(&track_, x, y);
        manager->SetWndPos(&fill_, x - fill_.Width(), y);
    }
}

void C2LayerProgressBar::ShowBar(bool visible) {
    track_.Show(visible);
    fill_.Show(visible);
}

void C2LayerProgressBar::SetPercent(unsigned percent) {
    ISomWndManager* manager = fill_.Manager();
    if (!manager) return;
    percent_ = percent;
    // The track is repainted on every step, not only when it appears.
    if (track_.Show(true)) track_.Invalidate();
    unsigned width = static_cast<unsigned>(fill_.Width());
    int offset = static_cast<int>(percent * width / 100) - static_cast<int>(width);
    manager->SetWndPos(&fill_, x_ + offset, y_);
    fill_.Show(true);
    fill_.Invalidate();
}

}  // namespace skin
