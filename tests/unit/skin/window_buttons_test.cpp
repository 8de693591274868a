// The two window-specific text buttons on a real host: the path field of the options panel
// and the main window's icon button; their state frames, captions, width and tool tips.
#include <windows.h>
#include <gtest/gtest.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include <string>

#include "fixture_ids.h"
#include "skin/paint_resources.h"
#include "skin/som_bitmap_3part.h"
#include "skin/som_skin.h"
#include "skin/tool_tip_host.h"
#include "skin_test_support.h"
#include "tool_tip_probe.h"
#include "windows/config_dlg.h"
#include "windows/icon_button.h"

using skin::kSomVisible;
using skin::SomWndArgs;
using skintest::Render;
using skintest::TestHost;
using PathButton = windows::CConfigDlg::CPathButton;
using IconButton = windows::CMainDlg::CIconButton;

using testsupport::ToolTipCount;
using testsupport::ToolTipText;

namespace {

// fx_strip4.png frames: normal, hover, pressed, disabled.
constexpr uint32_t kFrameColor[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;

// Walks a button at the given host point through its four states; check sees each one.
template <typename Check>
void WalkStates(TestHost& host, skin::CSomButton4& button, int x, int y, Check check) {
    // The first check expects the normal frame, so the pointer must not have touched the button
    // before. The second argument of check is the frame's index in kFrameColor, the third the
    // caption's colour.
    check("normal", 0, kWhite);
    host.Mouse(WM_MOUSEMOVE, x, y);
    check("hover", 1, kWhite);
    host.Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    check("pressed", 2, kWhite);
    host.Mouse(WM_LBUTTONUP, x, y);
    // The count is the host's total, so each walk needs a fresh host that has received no command
    // yet.
    EXPECT_EQ(host.commands.size(), 1u) << "the click reached the host";
    // The pointer leaves before the button is disabled, so the last state is a plain disabled one
    // without hover.
    host.Mouse(WM_MOUSEMOVE, 390, 190);
    button.Enable(false);
    check("disabled", 3, kGrey);
}

}  // namespace

TEST(PathButton, DrawsTheStateFrameAndShortensThePathBeforeTheGlyph) {
    TestHost host;
    // The button is handed only a pointer to this image. Declared before the button, the image is
    // destroyed after it.
    skin::CSomBitmapHorizen3Part field(IDB_FX_STRIP4, 5, 40, 4);
    PathButton button;
    button.SetBackground(&field);
    button.SetCaptionColor(0xFFFFFF);
    button.Create(&host, SomWndArgs().At(10, 10).Sized(300, 30).WithId(7));
    const std::wstring path =
        L"C:\\Program Files\\Tarvo Halvex\\a folder whose name is far too long for the "
        L"field\\deepscan\\SDEng";
    button.SetCaption(path);
    // Shortening happens only in the painting: the caption and the tool tip keep the full path.
    EXPECT_EQ(button.Caption(), path);
    EXPECT_EQ(button.ToolTip(), path) << "the whole path is the tool tip";
    EXPECT_EQ(button.Width(), 300) << "no auto-size: the field keeps its width";

    // The button covers x 10 to 310 and y 10 to 40. The caption's rectangle lies 2 pixels inside
    // it and ends where the glyph's strip begins, so the two areas do not overlap.
    const RECT text = {12, 12, 310 - PathButton::kGlyphWidth, 38};
    const RECT glyph = {310 - PathButton::kGlyphWidth, 10, 310, 40};
    WalkStates(host, button, 100, 20, [&](const char* state, int frame, uint32_t caption) {
        auto canvas = Render(host);
        // Both sample points avoid the caption: the first is in the glyph's strip near the lower
        // right corner, the second in row 11, just above the caption's first row 12.
        EXPECT_EQ(canvas.At(305, 37), kFrameColor[frame]) << state;
        EXPECT_EQ(canvas.At(12, 11), kFrameColor[frame]) << state << ": above the caption's rectangle";
        EXPECT_TRUE(canvas.Contains(text, caption)) << state;
        EXPECT_FALSE(canvas.Contains(glyph, caption)) << state << ": the path stops before the glyph";
    });
}

TEST(IconButton, IconStripFollowsTheStateOnEitherSide) {
    for (bool iconOnLeft : {true, false}) {
        TestHost host;
        skin::CSomBitmap icon(IDB_FX_STRIP4, 4);  // 45 x 30 frames
        IconButton button;
        EXPECT_TRUE(button.IconOnLeft()) << "initially on the left";
        button.SetCaptionColor(0xFFFFFF);
        // The width of 0 is only a start, as the button takes its width from its content. That is
        // why width is read further down, after the icon and the caption are set.
        button.Create(&host, SomWndArgs().At(10, 10).Sized(0, 30).WithId(9));
        button.SetIconEx(&icon, 0, iconOnLeft);
        button.SetCaption(L"Deutsch");
        EXPECT_EQ(button.IconOnLeft(), iconOnLeft);
        EXPECT_EQ(button.ToolTip(), L"Deutsch");

        const int width = button.Width();
        // The icon keeps 5 pixels from its edge of the button. With a width of 120 it starts at x
        // 15 on the left, or at 10 + 120 - 45 - 5 = 70 on the right.
        const int iconX = 10 + (iconOnLeft ? 5 : width - 45 - 5);
        const RECT iconArea = {iconX, 10, iconX + 45, 40};
        // On the left the caption starts after margin, icon and gap: 5 + 45 + 5 = 55 pixels into
        // the button. On the right it ends 4 pixels before the icon.
        const RECT captionArea =
            iconOnLeft ? RECT{10 + 55, 12, 10 + width - 2, 38} : RECT{12, 12, iconX - 4, 38};
        const char* side = iconOnLeft ? "left" : "right";
        WalkStates(host, button, 10 + width / 2, 25, [&](const char* state, int frame, uint32_t caption) {
            auto canvas = Render(host);
            // This pixel and the next one are the icon's first and last, so the frame is shown
            // whole and in its place: 45 columns from iconX and rows 10 to 39.
            EXPECT_EQ(canvas.At(iconX, 10), kFrameColor[frame]) << side << " " << state;
            EXPECT_EQ(canvas.At(iconX + 44, 39), kFrameColor[frame]) << side << " " << state;
            // The pixel next to the icon on the side of the button's edge lies in the 5 pixel
            // margin, where neither icon nor caption paints.
            EXPECT_EQ(canvas.At(iconOnLeft ? iconX - 1 : iconX + 45, 25), skintest::kHostBackground)
                << side << " " << state << ": no background image, the host shows";
            EXPECT_TRUE(canvas.Contains(captionArea, caption)) << side << " " << state;
            EXPECT_FALSE(canvas.Contains(iconArea, caption)) << side << " " << state;
        });
    }
}

TEST(IconButton, FitToContentTakesIconCaptionAndGap) {
    skin::CSomBitmap icon(IDB_FX_STRIP4, 4);  // 45 pixels wide
    struct Case {
        const wchar_t* caption;
        bool withIcon;
        int extra;  // beside the icon and the caption
    };
    const Case cases[] = {
        {L"OK", true, 15},
        {L"A caption long enough to make the button several times wider", true, 15},
        {L"OK", false, 4},  // the caption's margins of 2 on each side
        {L"", true, 10},    // the icon's margins of 5
    };
    for (const Case& c : cases) {
        TestHost host;
        IconButton button;
        // The button starts at 500 so that fitting has to shrink it as well. Only the width
        // follows the content; the height stays at 30.
        button.Create(&host, SomWndArgs().Sized(500, 30).WithId(1));
        if (c.withIcon) button.SetIconEx(&icon, 0, true);
        button.SetCaption(c.caption);
        // The text is measured at run time because its width depends on the face installed. An
        // empty caption counts as 0 without measuring.
        const int captionWidth =
            *c.caption ? skin::MeasureText(skin::SkinFont(skin::SkinFontId::kSmall), c.caption).cx : 0;
        // With an icon and a caption 20 pixels wide, for example, the width is 45 + 20 + 15 = 80;
        // without the icon it is 20 + 4 = 24.
        EXPECT_EQ(button.Width(), (c.withIcon ? 45 : 0) + captionWidth + c.extra) << c.caption;
        EXPECT_EQ(button.Height(), 30) << c.caption;
    }
}

TEST(IconButton, ItsTipIsThereWhileThePointerIsOverIt) {
    ::InitCommonControls();
    TestHost host;
    HWND tip = skin::CreateHostToolTip(host, host.Handle());
    ASSERT_NE(tip, nullptr);
    wchar_t cls[64] = {};
    ::GetClassNameW(tip, cls, ARRAYSIZE(cls));
    EXPECT_STREQ(cls, L"tooltips_class32");
    // The system destroys an owned window together with its owner, so the tip needs no cleanup of
    // its own here.
    EXPECT_EQ(::GetWindow(tip, GW_OWNER), host.Handle());
    EXPECT_EQ(host.ToolTipWindow(), tip);

    IconButton button;
    button.Create(&host, SomWndArgs().At(10, 10).Sized(0, 30).WithId(3));
    button.SetCaption(L"Language");
    EXPECT_EQ(ToolTipCount(tip), 0) << "no tool before the pointer comes";

    host.Mouse(WM_MOUSEMOVE, 15, 20);
    EXPECT_EQ(ToolTipCount(tip), 1);
    // The 1 is the number of the registered tool, not the button's id, which is 3.
    EXPECT_EQ(ToolTipText(tip, host.Handle(), 1), L"Language") << "asked of the host with TTN_GETDISPINFOW";

    host.Mouse(WM_MOUSEMOVE, 300, 150);
    EXPECT_EQ(ToolTipCount(tip), 0);
    EXPECT_EQ(ToolTipText(tip, host.Handle(), 1), L"") << "gone when the pointer left";
}
