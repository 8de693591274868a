// Skin images decoded from PNG resources and drawn into DIB sections with real GDI.
#include <gtest/gtest.h>

#include "fixture_ids.h"
#include "skin/image_scale.h"
#include "skin/som_bitmap.h"
#include "skin/som_bitmap_3part.h"
#include "skin/som_bitmap_9part.h"
#include "skin/som_image_wnd.h"
#include "skin/som_skin.h"
#include "skin_test_support.h"

using skintest::Canvas;

namespace {

// fx_nine.png: the colour of region (column, row), each 10 x 10 pixels.
constexpr uint32_t kNine[3][3] = {
    {0x800000, 0x008000, 0x000080},
    {0x808000, 0x800080, 0x008080},
    {0xC00000, 0x00C000, 0x0000C0},
};

}  // namespace

TEST(Bitmap, FrameGeometryAndFrameCopy) {
    // The image is 180 pixels wide, so four frames are 45 pixels each.
    skin::CSomBitmap strip(IDB_FX_STRIP4, 4);
    EXPECT_EQ(strip.FrameWidth(), 45);
    EXPECT_EQ(strip.FrameHeight(), 30);
    EXPECT_TRUE(strip.HasAlpha());

    Canvas canvas(100, 40, 0x000000);
    // GDI may hold drawing calls back in a batch, so the flush must come before the pixels of the
    // DIB section are read.
    strip.DrawFrame(canvas.Dc(), 10, 5, 2);  // columns 90..134: blue
    ::GdiFlush();
    EXPECT_EQ(canvas.At(10, 5), 0x0000FFu);
    // The last pixel of the frame: 10 + 45 - 1 = 54 across and 5 + 30 - 1 = 34 down. The three
    // probes after it lie just outside the right, left and bottom edges.
    EXPECT_EQ(canvas.At(54, 34), 0x0000FFu);
    EXPECT_EQ(canvas.At(55, 20), 0x000000u);  // exactly one frame wide
    EXPECT_EQ(canvas.At(9, 20), 0x000000u);
    EXPECT_EQ(canvas.At(20, 35), 0x000000u);
}

TEST(Bitmap, MissingImageIsEmptyAndDrawsNothing) {
    skin::CSomBitmap missing(IDB_FX_MISSING, 4);
    EXPECT_EQ(missing.FrameWidth(), 0);
    EXPECT_EQ(missing.FrameHeight(), 0);
    Canvas canvas(20, 20, 0x123456);
    // Both ways of drawing are tried, the plain frame copy and the stretch to a given size, and
    // neither may touch the target.
    missing.DrawFrame(canvas.Dc(), 0, 0, 0);
    missing.Draw(canvas.Dc(), 0, 0, 20, 20, 0);
    ::GdiFlush();
    EXPECT_EQ(canvas.At(10, 10), 0x123456u);
}

TEST(Bitmap, TransparentPixelsBlendOverTheTarget) {
    skin::CSomBitmap alpha(IDB_FX_ALPHA);
    Canvas canvas(3, 1, 0x0000FF);
    alpha.DrawFrame(canvas.Dc(), 0, 0, 0);
    ::GdiFlush();
    EXPECT_EQ(canvas.At(0, 0), 0x0000FFu) << "a fully transparent pixel leaves the target as it was";
    // Red comes from the white alone: 255 * 127 / 255 = 127. Blue adds what shows through from the
    // target: 127 + 255 * 128 / 255 = 255. The tolerances allow for rounding in the blend.
    uint32_t half = canvas.At(1, 0);  // white at alpha 127 over blue
    EXPECT_NEAR(static_cast<int>(half >> 16), 127, 3);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 255, 1);
    EXPECT_EQ(canvas.At(2, 0), 0x00FF00u);
}

TEST(Bitmap, NinePartKeepsCornersAndStretchesEdges) {
    // The cuts at 10 and 20 in both directions divide the 30 x 30 frame into the nine regions of
    // kNine.
    skin::CSomBitmap9Part nine(IDB_FX_NINE, 10, 20, 10, 20);
    Canvas canvas(120, 80, 0xFFFFFF);
    nine.Draw(canvas.Dc(), 10, 10, 100, 60, 0);  // middle 80 x 40
    ::GdiFlush();
    struct Probe {
        int x, y, column, row;
    };
    // The probes sit mostly on the outermost pixels of a region, so a cut that is off by one shows
    // up. The middle column covers x 20 to 99 and the bottom row starts at y = 10 + 60 - 10 = 60.
    const Probe probes[] = {
        {10, 10, 0, 0}, {19, 19, 0, 0}, {20, 10, 1, 0},  {99, 19, 1, 0}, {100, 10, 2, 0}, {109, 19, 2, 0},
        {10, 20, 0, 1}, {60, 40, 1, 1}, {109, 59, 2, 1}, {10, 60, 0, 2}, {60, 69, 1, 2},  {109, 69, 2, 2},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(canvas.At(p.x, p.y), kNine[p.row][p.column]) << "at " << p.x << "," << p.y;
    EXPECT_EQ(canvas.At(110, 40), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(60, 70), 0xFFFFFFu);
}

TEST(Bitmap, NinePartAtItsOwnSizeIsACopy) {
    skin::CSomBitmap9Part nine(IDB_FX_NINE, 10, 20, 10, 20);
    Canvas canvas(30, 30);
    nine.Draw(canvas.Dc(), 0, 0, 30, 30, 0);
    ::GdiFlush();
    // At 30 x 30 the middle is left at 10 x 10, so dividing a coordinate by 10 gives its region.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(canvas.At(x, y), kNine[y / 10][x / 10]) << x << "," << y;
}

TEST(Bitmap, NinePartWithoutRightColumnOrBottomRow) {
    // x2 and y2 at the frame's edge, as in the dialog background.
    skin::CSomBitmap9Part nine(IDB_FX_NINE, 10, 30, 10, 30);
    Canvas canvas(60, 60, 0xFFFFFF);
    // The right column and bottom row are 30 - 30 = 0 pixels here. The middle is source pixels 10
    // to 29 stretched over 10 to 59, so the far edges show the last region's colour.
    nine.Draw(canvas.Dc(), 0, 0, 60, 60, 0);
    ::GdiFlush();
    EXPECT_EQ(canvas.At(5, 5), kNine[0][0]);
    EXPECT_EQ(canvas.At(59, 5), kNine[0][2]) << "the middle column reaches the right edge";
    EXPECT_EQ(canvas.At(59, 59), kNine[2][2]);
    EXPECT_EQ(canvas.At(5, 59), kNine[2][0]);
}

TEST(Bitmap, DialogBackgroundTo552By366KeepsTopAndBottomRows) {
    skin::CSomBitmap9Part& background = skin::Skin().dialogBackground;
    ASSERT_EQ(background.FrameWidth(), 5);
    ASSERT_EQ(background.FrameHeight(), 378);
    Canvas natural(5, 378);
    background.DrawFrame(natural.Dc(), 0, 0, 0);
    // The target is 378 - 366 = 12 rows shorter than the frame. The probes expect the top and
    // bottom rows unscaled, which leaves the loss to the rows between them.
    Canvas stretched(552, 366);
    background.Draw(stretched.Dc(), 0, 0, 552, 366, 0);
    ::GdiFlush();
    for (int y : {0, 150, 289}) EXPECT_EQ(stretched.At(300, y), natural.At(4, y)) << "top row " << y;
    // The bottom 18 rows start at 378 - 18 = 360 in the frame and at 366 - 18 = 348 in the target.
    for (int k : {0, 9, 17})
        EXPECT_EQ(stretched.At(551, 348 + k), natural.At(4, 360 + k)) << "bottom row " << k;
    EXPECT_EQ(stretched.At(2, 320), natural.At(2, 320)) << "left column, middle row";
}

TEST(Bitmap, ThreePartStretchesTheMiddleOnly) {
    skin::CSomBitmapHorizen3Part three(IDB_FX_NINE, 10, 20);
    Canvas canvas(120, 40, 0xFFFFFF);
    // DrawH takes a width but no height. Of the 100 pixels the ends keep 10 each and the middle
    // fills x 10 to 89, while the rows stay those of the 30-pixel frame.
    three.DrawH(canvas.Dc(), 0, 0, 100, 0);
    ::GdiFlush();
    EXPECT_EQ(canvas.At(9, 5), kNine[0][0]);
    EXPECT_EQ(canvas.At(10, 5), kNine[0][1]);
    EXPECT_EQ(canvas.At(89, 25), kNine[2][1]);
    EXPECT_EQ(canvas.At(90, 25), kNine[2][2]);
    EXPECT_EQ(canvas.At(99, 15), kNine[1][2]);
    EXPECT_EQ(canvas.At(100, 15), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(50, 30), 0xFFFFFFu) << "always the frame's height";
}

TEST(Bitmap, PushButtonAt138KeepsItsFivePixelEnds) {
    skin::CSomBitmapHorizen3Part& push = skin::Skin().pushButton;
    ASSERT_EQ(push.FrameWidth(), 45);
    Canvas natural(45, 30);
    push.DrawFrame(natural.Dc(), 0, 0, 1);
    Canvas wide(138, 30);
    push.DrawH(wide.Dc(), 0, 0, 138, 1);
    ::GdiFlush();
    // The right end starts at 45 - 5 = 40 in the frame and at 138 - 5 = 133 in the target. The
    // middle stretches 35 columns over 128, so target column 70 reads 5 + 65 * 35 / 128, which is
    // column 22.
    for (int y : {0, 1, 15, 28, 29}) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(wide.At(x, y), natural.At(x, y)) << x << "," << y;
            EXPECT_EQ(wide.At(133 + x, y), natural.At(40 + x, y)) << x << "," << y;
        }
        EXPECT_EQ(wide.At(70, y), natural.At(22, y)) << "middle, row " << y;
    }
}

TEST(Bitmap, ImageControlTakesItsImageSize) {
    skintest::TestHost host;
    skin::CSomImageWnd icon, missingIcon;
    skin::CSomBitmap missing(IDB_FX_MISSING);
    icon.SetImage(&skin::Skin().informationIcon, 0);
    icon.Create(&host, skin::SomWndArgs().At(5, 5).AutoSized());
    missingIcon.SetImage(&missing, 0);
    // AutoSized wins over Sized(10, 10): the control takes the size of its image, and a missing
    // image makes it 0 x 0.
    missingIcon.Create(&host, skin::SomWndArgs().At(5, 5).Sized(10, 10).AutoSized());
    EXPECT_EQ(icon.Width(), 50);
    EXPECT_EQ(icon.Height(), 50);
    EXPECT_TRUE(icon.IsTransparent());
    EXPECT_EQ(missingIcon.Width(), 0);
    EXPECT_EQ(missingIcon.Height(), 0);
    EXPECT_FALSE(missingIcon.IsTransparent());

    // The image control never claims a press.
    host.Click(20, 20);
    // The press at (20, 20) falls inside the icon, which covers 5 to 54 both ways, yet it is still
    // counted as unclaimed.
    EXPECT_EQ(host.unclaimedPresses, 1);
}

TEST(ImageScale, EachFrameIsScaledOnItsOwn) {
    // Two 2 x 2 frames, opaque red and opaque blue (premultiplied BGRA).
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4;
    // A negative height makes the DIB top-down, so the first row in memory is the top one.
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    fw::UniqueBitmap strip(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(strip);
    // The bitmap owns this memory, so the pointer is good only while strip lives.
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;

    for (int dpi : {144, 192}) {
        fw::UniqueBitmap scaled = skin::ScaleFrames(strip.get(), 2, false, dpi);
        ASSERT_TRUE(scaled);
        BITMAP header = {};
        ::GetObjectW(scaled.get(), sizeof(header), &header);
        // A 2-pixel frame becomes 2 * 144 / 96 = 3 pixels at 144 dpi and 4 at 192.
        const int frame = 2 * dpi / 96;
        ASSERT_EQ(header.bmWidth, 2 * frame);
        ASSERT_EQ(header.bmHeight, frame);
        // For a DIB section GetObjectW fills bmBits with the address of the pixels. Rows of 32-bit
        // pixels have no padding, so y * 2 * frame + x finds a pixel.
        const auto* out = static_cast<const uint32_t*>(header.bmBits);
        // Scaling the strip as one image would let a smoothing filter mix red and blue where the
        // frames meet, so the colours must match exactly right up to that edge.
        for (int y = 0; y < frame; ++y)
            for (int x = 0; x < 2 * frame; ++x)
                EXPECT_EQ(out[y * 2 * frame + x], x < frame ? 0xFFFF0000u : 0xFF0000FFu)
                    << "dpi " << dpi << " at " << x << "," << y << ": no colour across the frame's edge";
    }
}
