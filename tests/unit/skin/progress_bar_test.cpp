// The two-layer progress bar painted through its host.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "resources/skin_image_ids.h"
#include "skin/two_layer_progress_bar.h"
#include "skin_test_support.h"

using skintest::Render;
using skintest::TestHost;

// The fill keeps its full width and is moved instead: its left edge goes from -552 at 0 percent to
// 0 at 100 percent, and the host's edge cuts off the rest.
TEST(ProgressBar, FillSlidesInFromTheLeft) {
    TestHost host(600, 40, 0, 0);
    skin::C2LayerProgressBar bar;
    bar.Create(&host, 0, IDB_PROGRESS_TRACK, IDB_PROGRESS_FILL);
    EXPECT_FALSE(bar.Track().IsVisible());
    bar.Place(0, 10);
    bar.ShowBar(true);
    ASSERT_EQ(bar.Fill().Width(), 552);
    ASSERT_EQ(bar.Track().Height(), 6);

    // Both images are drawn alone first, so the expected colours come from the images themselves
    // and not from constants.
    skin::CSomBitmap fillImage(IDB_PROGRESS_FILL), trackImage(IDB_PROGRESS_TRACK);
    skintest::Canvas fillColors(552, 6), trackColors(552, 6);
    fillImage.DrawFrame(fillColors.Dc(), 0, 0, 0);
    trackImage.DrawFrame(trackColors.Dc(), 0, 0, 0);
    ::GdiFlush();
    const uint32_t fill = fillColors.At(10, 3), track = trackColors.At(10, 3);
    // With equal colours the checks below could not tell the fill from the track.
    ASSERT_NE(fill, track);

    struct Case {
        unsigned percent;
        int fillLeft;
        int probeX;
        uint32_t shown;
    };
    // At 50 percent the left edge is -552 + 276 = -276, so the fill ends before x = 276: 270 shows
    // the fill and 282 the track.
    const Case cases[] = {
        {0, -552, 5, track}, {50, -276, 270, fill}, {50, -276, 282, track}, {100, 0, 545, fill}};
    for (const Case& c : cases) {
        bar.SetPercent(c.percent);
        // The bar sits at y = 10, so row 13 of the host is row 3 of the images, the row sampled
        // above.
        EXPECT_EQ(bar.Fill().Rect().left, c.fillLeft) << c.percent;
        // A full repaint of the host shows what the immediate repaint drew.
        EXPECT_EQ(Render(host).At(c.probeX, 13), c.shown) << c.percent << "% at " << c.probeX;
    }
}

// Records which controls asked their host for a repaint.
class RepaintLog : public TestHost {
public:
    // Notes the control first and then passes the call on, so painting works as in a plain
    // TestHost.
    void InvalidateWnd(skin::CSomWnd* control, const RECT* partRect, bool force, int part) override {
        repainted.push_back(control);
        TestHost::InvalidateWnd(control, partRect, force, part);
    }
    std::vector<const skin::CSomWnd*> repainted;
};

// The bar already stands at 10 when the loop starts, so the first step sets an unchanged value and
// the second a new one. Both must ask for one repaint of each layer.
TEST(ProgressBar, EveryStepRepaintsTheShownTrack) {
    RepaintLog host;
    skin::C2LayerProgressBar bar;
    bar.Create(&host, 0, IDB_PROGRESS_TRACK, IDB_PROGRESS_FILL);
    bar.Place(0, 10);
    bar.ShowBar(true);
    bar.SetPercent(10);
    for (unsigned percent : {10u, 20u}) {
        host.repainted.clear();
        bar.SetPercent(percent);
        EXPECT_EQ(std::count(host.repainted.begin(), host.repainted.end(), &bar.Track()), 1) << percent;
        EXPECT_EQ(std::count(host.repainted.begin(), host.repainted.end(), &bar.Fill()), 1) << percent;
    }
}
