// Check boxes on a real host: the click rules, the frames drawn, the caption layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "skin/lf_check_box.h"
#include "skin/paint_resources.h"
#include "skin_test_support.h"

using skin::kSomAutoSize;
using skin::kSomVisible;
using skin::SomWndArgs;
using skintest::Render;
using skintest::TestHost;

// Two clicks at the same point switch the box on and then off again. Without a caption, an
// auto-sized box is exactly one 20 by 17 frame, so at (10, 10) it covers x 10 to 29 and y 10 to
// 26, and (15, 15) hits it.
TEST(CheckBox, ClickChangesTheStateBeforeTheHostHears) {
    TestHost host;
    skin::CLFCheckBox box;
    box.Create(&host, SomWndArgs().At(10, 10).WithId(77).AutoSized());
    EXPECT_EQ(box.Width(), 20);
    EXPECT_EQ(box.Height(), 17);
    EXPECT_FALSE(box.IsTransparent());

    // The handler reads the box while the command is being delivered. Had the state changed only
    // afterwards, the list would be false, true instead of true, false.
    std::vector<bool> seen;
    host.onCommand = [&](const skintest::Command&) { seen.push_back(box.IsChecked()); };
    host.Click(15, 15);
    host.Click(15, 15);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.commands[0].id, 77);

    // Released outside: no change, no command.
    host.Mouse(WM_MOUSEMOVE, 15, 15);
    // The press lands on the box, but the pointer is far outside when the button comes up, so the
    // command count stays at the 2 from the clicks above.
    host.Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
    host.Mouse(WM_MOUSEMOVE, 200, 100);
    host.Mouse(WM_LBUTTONUP, 200, 100);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(host.commands.size(), 2u);
}

TEST(CheckBox, MixedAndRadioStates) {
    TestHost host;
    skin::CLFCheckBox mixed;
    skin::CSomCheckBox radio(&skin::Skin().checkBoxStrip, true);
    mixed.Create(&host, SomWndArgs().WithId(1).AutoSized());
    radio.Create(&host, SomWndArgs().At(50, 0).WithId(2).AutoSized());

    // Frames come in groups of four: 0 unchecked, 4 checked, 8 mixed, plus 0 normal, 1 hover, 2
    // pressed or 3 disabled. Mixed with no pointer over it is 8 + 0.
    mixed.SetMixed(true);
    EXPECT_EQ(mixed.FrameIndex(), 8);
    host.Click(5, 5);
    EXPECT_TRUE(mixed.IsChecked());
    EXPECT_FALSE(mixed.IsMixed());

    mixed.SetMixed(true);
    mixed.SetCheck(true);  // already checked, but mixed: clears it
    EXPECT_FALSE(mixed.IsMixed());
    EXPECT_TRUE(mixed.IsChecked());

    host.Click(55, 5);
    host.Click(55, 5);
    EXPECT_TRUE(radio.IsChecked()) << "a clicked radio box stays checked";
    // The pointer still rests on the radio box after the last click, so the frame is 4 + 1. A
    // mixed look would have given 9.
    radio.SetMixed(true);
    EXPECT_EQ(radio.FrameIndex(), 5) << "radio boxes have no mixed look (checked, hover)";
}

TEST(CheckBox, FramesFollowStateAndAreDrawn) {
    TestHost host;
    skin::CLFCheckBox box;
    box.Create(&host, SomWndArgs().WithId(1).AutoSized());
    skin::CSomBitmap& strip = skin::Skin().checkBoxStrip;
    // Draws the wanted frame alone on the host's background colour and compares it pixel by pixel
    // with the rendered host. The box sits at (0, 0), so both canvases use the same coordinates.
    auto frameShown = [&](int frame) {
        skintest::Canvas expected(20, 17, skintest::kHostBackground);
        strip.DrawFrame(expected.Dc(), 0, 0, frame);
        auto canvas = Render(host);
        ::GdiFlush();
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 20; ++x)
                if (canvas.At(x, y) != expected.At(x, y)) return false;
        return true;
    };
    EXPECT_TRUE(frameShown(0));
    host.Mouse(WM_MOUSEMOVE, 5, 5);
    EXPECT_TRUE(frameShown(1));
    host.Mouse(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    EXPECT_TRUE(frameShown(2));
    host.Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(frameShown(5)) << "checked, hover";
    // Disabled replaces hover although the pointer has not moved: checked gives 4 + 3, and mixed
    // below gives 8 + 3.
    box.Enable(false);
    EXPECT_TRUE(frameShown(7));
    box.SetMixed(true);
    EXPECT_TRUE(frameShown(11));
}

TEST(CheckBox, CaptionWidensTheBox) {
    TestHost host;
    skin::CLFCheckBox box;
    // Set before Create, so the automatic size has to take the caption into account from the
    // start.
    box.SetCaption(L"Start the suite afterwards");
    box.Create(&host, SomWndArgs().WithId(1).AutoSized());
    SIZE caption = skin::MeasureText(skin::SkinFont(skin::SkinFontId::kSmall), L"Start the suite afterwards");
    // One 20-pixel frame, the measured text and 5 more pixels. The height is that of the taller of
    // frame and text.
    EXPECT_EQ(box.Width(), 20 + caption.cx + 5);
    EXPECT_EQ(box.Height(), std::max<int>(17, caption.cy));
    EXPECT_TRUE(box.IsTransparent());
    host.Click(40, 8);  // on the caption
    EXPECT_TRUE(box.IsChecked());
}
