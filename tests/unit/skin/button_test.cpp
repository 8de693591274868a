// Image and text buttons on a real host: state frames painted, the click rules, layout.
#include <gtest/gtest.h>

#include "fixture_ids.h"
#include "skin/paint_resources.h"
#include "skin/som_bitmap_3part.h"
#include "skin/som_button3.h"
#include "skin/som_button4.h"
#include "skin/som_skin.h"
#include "skin_test_support.h"

using skin::kSomAutoSize;
using skin::kSomVisible;
using skin::SomWndArgs;
using skintest::Render;
using skintest::TestHost;

namespace {

// fx_strip4.png frames: normal, hover, pressed, disabled.
constexpr uint32_t kFrameColor[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// The button is given pointers to the strip and the host. Members are destroyed in reverse order,
// so declaring it last makes it go first, while both still exist.
struct ButtonFixture {
    TestHost host;
    skin::CSomBitmap strip{IDB_FX_STRIP4, 4};
    skin::CSomButton3 button;
    ButtonFixture() {
        button.SetStrip(&strip);
        // With 45 x 30 frames the button covers x 20 to 64 and y 20 to 49, which the mouse
        // positions in the tests below rely on.
        button.Create(&host, SomWndArgs().At(20, 20).WithId(42).AutoSized());
    }
    // Paints the host anew and reads a pixel inside the button. The frames are plain colours, so
    // that one pixel tells which frame was drawn.
    uint32_t Shown() { return Render(host).At(40, 35); }
};

}  // namespace

TEST(Button3, SizesToOneFrameAndDrawsTheStateFrame) {
    ButtonFixture f;
    EXPECT_EQ(f.button.Width(), 45);
    EXPECT_EQ(f.button.Height(), 30);
    EXPECT_EQ(f.Shown(), kFrameColor[0]);
    f.host.Mouse(WM_MOUSEMOVE, 30, 30);
    EXPECT_EQ(f.Shown(), kFrameColor[1]);
    f.host.Mouse(WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
    EXPECT_EQ(f.Shown(), kFrameColor[2]);
    f.host.Mouse(WM_MOUSEMOVE, 300, 150);
    EXPECT_EQ(f.Shown(), kFrameColor[0]) << "pressed with the pointer outside";
    // Ends the press outside the button, which sends no command, so the list is still empty for
    // the disabled check below.
    f.host.Mouse(WM_LBUTTONUP, 300, 150);

    f.button.Enable(false);
    EXPECT_EQ(f.Shown(), kFrameColor[3]);
    // The press passes through the disabled button to the host, which counts it as unclaimed.
    f.host.Click(30, 30);
    EXPECT_TRUE(f.host.commands.empty()) << "a disabled button is never hit";
    EXPECT_EQ(f.host.unclaimedPresses, 1);
}

TEST(Button3, ClickRules) {
    struct Step {
        UINT message;
        int x, y;
    };
    // A click counts when the release lands on the button that took the press, even if the pointer
    // left in between. The second press of a double click arrives as WM_LBUTTONDBLCLK instead of
    // WM_LBUTTONDOWN and must count as a press too, hence two commands.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t commands;
    };
    const Case cases[] = {
        {"click", {{WM_MOUSEMOVE, 30, 30}, {WM_LBUTTONDOWN, 30, 30}, {WM_LBUTTONUP, 30, 30}}, 1},
        {"out and release",
         {{WM_MOUSEMOVE, 30, 30},
          {WM_LBUTTONDOWN, 30, 30},
          {WM_MOUSEMOVE, 200, 100},
          {WM_LBUTTONUP, 200, 100}},
         0},
        {"out, back in, release",
         {{WM_MOUSEMOVE, 30, 30},
          {WM_LBUTTONDOWN, 30, 30},
          {WM_MOUSEMOVE, 200, 100},
          {WM_MOUSEMOVE, 40, 40},
          {WM_LBUTTONUP, 40, 40}},
         1},
        {"double click",
         {{WM_MOUSEMOVE, 30, 30},
          {WM_LBUTTONDOWN, 30, 30},
          {WM_LBUTTONUP, 30, 30},
          {WM_LBUTTONDBLCLK, 30, 30},
          {WM_LBUTTONUP, 30, 30}},
         2},
    };
    for (const Case& c : cases) {
        // A new host for every case keeps the commands of one from being counted in the next.
        ButtonFixture f;
        for (const Step& step : c.steps) f.host.Mouse(step.message, step.x, step.y);
        ASSERT_EQ(f.host.commands.size(), c.commands) << c.name;
        for (const auto& command : f.host.commands) {
            EXPECT_EQ(command.id, 42) << c.name;
            EXPECT_EQ(command.code, 0) << c.name;
            // The command carries the address of the control object as its sender, so a host can
            // tell controls apart without their ids.
            EXPECT_EQ(command.sender, reinterpret_cast<LPARAM>(&f.button)) << c.name;
        }
        EXPECT_FALSE(f.button.IsPressed()) << c.name;
        // A capture left behind would keep sending later mouse messages to this button.
        EXPECT_EQ(f.host.CaptureControl(), nullptr) << c.name;
    }
}

TEST(Button3, OverlayIsCentred) {
    TestHost host;
    skin::CSomBitmap strip(IDB_FX_STRIP4, 1);     // one 180 x 30 frame
    skin::CSomBitmap overlay(IDB_FX_STRIP4, 12);  // 15 x 30 frames
    skin::CSomButton3 button;
    button.SetStrip(&strip);
    button.SetOverlay(&overlay, 8);  // columns 120..134: blue
    button.Create(&host, SomWndArgs().WithId(1).AutoSized());
    auto canvas = Render(host);
    // The overlay covers x 82 to 96. Up to 89 the strip beneath is green, so blue at 82 and green
    // at 81 together fix the left edge.
    EXPECT_EQ(canvas.At(82, 10), 0x0000FFu);  // (180 - 15) / 2 = 82
    EXPECT_EQ(canvas.At(96, 10), 0x0000FFu);
    EXPECT_EQ(canvas.At(81, 10), 0x00FF00u);
    EXPECT_EQ(canvas.At(97, 10), 0x0000FFu) << "the strip's own blue frame";
}

TEST(Button4, AutoSizeCentresTheContent) {
    struct Case {
        int iconFrames;  // of the 180-pixel test strip: 3 frames = 60 pixels, 9 = 20
        int width, contentX;
    };
    // The content gets 10 pixels on both sides, but the width does not drop below the background's
    // 45-pixel frame. A 60-pixel icon gives 60 + 20 = 80. A 20-pixel icon would give 40, so the
    // width is 45 and the content starts at (45 - 20) / 2 = 12, rounded down.
    for (Case c : {Case{3, 80, 10}, Case{9, 45, 12}}) {
        TestHost host;
        skin::CSomBitmap icon(IDB_FX_STRIP4, static_cast<uint16_t>(c.iconFrames));
        skin::CSomButton4 button;
        button.SetBackground(&skin::Skin().pushButton);
        button.Create(&host, SomWndArgs().WithId(1).AutoSized());
        // The icon arrives after Create, so an auto-sized button has to work out its size again
        // when its content changes.
        button.SetIcon(&icon, 0);
        EXPECT_EQ(button.Width(), c.width);
        EXPECT_EQ(button.Height(), 30);
        EXPECT_EQ(button.ContentX(), c.contentX);
    }
}

TEST(Button4, FixedSizeCentresAndPaintsTheCaption) {
    TestHost host;
    skin::CSomButton4 button;
    button.Create(&host, SomWndArgs().At(10, 10).Sized(138, 30).WithId(6));
    button.SetBackground(&skin::Skin().pushButton);
    button.SetCaptionColor(0xE9A000);
    button.SetCaption(L"Yes");
    EXPECT_EQ(button.Width(), 138);
    // Centred content leaves the same margin on both sides, so the caption's width follows from
    // where it starts. Halving an odd remainder drops a pixel, which the tolerance of 1 below
    // allows for.
    int captionWidth = 138 - 2 * button.ContentX();
    EXPECT_NEAR(captionWidth, skin::MeasureText(skin::SkinFont(skin::SkinFontId::kSmall), L"Yes").cx, 1);

    // The button's own rectangle in the host: 10 + 138 = 148 and 10 + 30 = 40.
    RECT face = {10, 10, 148, 40};
    EXPECT_TRUE(Render(host).Contains(face, skintest::ToRgb(0xE9A000)));
    button.Enable(false);
    auto disabled = Render(host);
    EXPECT_TRUE(disabled.Contains(face, 0x808080));
    EXPECT_FALSE(disabled.Contains(face, skintest::ToRgb(0xE9A000)));
}

TEST(Button4, FlatButtonKeepsFrameZeroAndTheHandCursor) {
    TestHost host(400, 200, 40, 40, true);  // the cursor is routed from its screen position
    skin::CSomBitmapHorizen3Part background(IDB_FX_STRIP4, 5, 40, 4);
    skin::CSomButton4 flat, raised;
    // Both buttons share one background, so a difference in the painted frame can come only from
    // SetFlat and the mouse state.
    for (skin::CSomButton4* b : {&flat, &raised}) b->SetBackground(&background);
    flat.SetFlat(true);
    flat.Create(&host, SomWndArgs().Sized(60, 30).WithId(1));
    raised.Create(&host, SomWndArgs().At(100, 0).Sized(60, 30).WithId(2));

    host.Mouse(WM_MOUSEMOVE, 30, 15);
    host.Mouse(WM_LBUTTONDOWN, 30, 15, MK_LBUTTON);
    // Even hovered and pressed, the flat button shows frame 0. The raised one below changes to the
    // hover frame on a mouse move alone.
    EXPECT_EQ(Render(host).At(30, 15), kFrameColor[0]);
    host.Mouse(WM_LBUTTONUP, 30, 15);
    host.Mouse(WM_MOUSEMOVE, 130, 15);
    EXPECT_EQ(Render(host).At(130, 15), kFrameColor[1]);

    // Adds the host's screen offset of 40 to place the real pointer, and clears the cursor first
    // so that a hand left from an earlier call cannot satisfy the check.
    auto setCursorAt = [&](int x, int y) {
        ::SetCursorPos(40 + x, 40 + y);
        ::SetCursor(nullptr);
        return ::SendMessageW(host.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(host.Handle()),
                              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    // TRUE tells the platform that the cursor has been set, so it does not put the class cursor
    // back.
    EXPECT_EQ(setCursorAt(30, 15), TRUE);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
    setCursorAt(130, 15);  // not flat: left to the platform, which shows the class cursor
    EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
}
