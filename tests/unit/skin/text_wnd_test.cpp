// Markup labels on a real host: layout, link colours painted with real GDI, link clicks, and
// the skin's font face choice.
#include <gtest/gtest.h>

#include "framework/unique_handle.h"
#include "skin/skin_fonts.h"
#include "skin/som_skin.h"
#include "skin/som_text_wnd.h"
#include "skin_test_support.h"

using skin::CSomTextWnd;
using skin::kSomAutoSize;
using skin::kSomVisible;
using skin::SomWndArgs;
using skintest::Render;
using skintest::TestHost;
using skintest::ToRgb;

namespace {

// This gives three runs: 0 is the link with command 7, 1 is plain text and 2 is the link with
// command 8. The tests below use these indexes. The font tag is never closed, so it covers all
// three.
const wchar_t kTwoLinks[] = L"{&#font=6}{&#a=button:7}first{&#/a} plain {&#a=button:8}second{&#/a}";

// The centre of run i in host coordinates.
POINT RunCentre(const CSomTextWnd& text, int i) {
    // Run rectangles are relative to the control, while the host takes mouse points in its own
    // client coordinates, so the control's origin is added. For a control at (10, 10), a run from
    // 0 to 30 has its centre at x 25.
    const RECT& r = text.Runs()[i].rect;
    return {text.Rect().left + (r.left + r.right) / 2, text.Rect().top + (r.top + r.bottom) / 2};
}

// Gives the whole rectangle of run i in host coordinates, for looking up pixels in a rendered
// canvas. It works on a copy, so the control's layout is untouched.
RECT RunArea(const CSomTextWnd& text, int i) {
    RECT r = text.Runs()[i].rect;
    ::OffsetRect(&r, text.Rect().left, text.Rect().top);
    return r;
}

}  // namespace

// The middle run has the larger font, so it fills the row from top 0, and the smaller runs are
// pushed down until all bottoms meet. The auto-sized control then ends exactly at the last run's
// right edge and the row's bottom.
TEST(TextWnd, RunsSitSideBySideOnTheirBottomEdge) {
    TestHost host;
    CSomTextWnd text;
    text.SetText(L"small {&#font=10}BIG{&#/font} small");
    text.Create(&host, SomWndArgs().At(10, 10).AutoSized());
    ASSERT_EQ(text.Runs().size(), 3u);
    const RECT& a = text.Runs()[0].rect;
    const RECT& b = text.Runs()[1].rect;
    const RECT& c = text.Runs()[2].rect;
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(b.left, a.right);
    EXPECT_EQ(c.left, b.right);
    EXPECT_EQ(b.top, 0) << "the tallest run sets the row height";
    EXPECT_GT(a.top, 0);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(text.Width(), c.right);
    EXPECT_EQ(text.Height(), b.bottom);
    EXPECT_TRUE(text.IsTransparent());
}

TEST(TextWnd, ButtonLinkSendsItsCommand) {
    TestHost host;
    CSomTextWnd text;
    text.Create(&host, SomWndArgs().At(10, 10).AutoSized());
    // The link's number may be hexadecimal: 0x1F arrives as command 31. The colour tag inside the
    // link starts no extra run, so "See ", "here" and "." are runs 0, 1 and 2.
    text.SetText(L"See {&#a=button:0x1F}{&#acolor=0xffae00}here{&#/acolor}{&#/a}.");
    // The point can only be worked out after SetText, which creates the runs.
    POINT here = RunCentre(text, 1);
    host.Click(here.x, here.y);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].id, 31);
    EXPECT_EQ(host.commands[0].code, 0);
    // The command's LPARAM carries the address of the control object, not a window handle.
    EXPECT_EQ(host.commands[0].sender, reinterpret_cast<LPARAM>(&text));

    // Plain text is not a link: the press is not claimed.
    POINT see = RunCentre(text, 0);
    host.Click(see.x, see.y);
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.unclaimedPresses, 1);
}

TEST(TextWnd, ReleaseActsOnTheLinkUnderThePointer) {
    TestHost host;
    CSomTextWnd text;
    text.Create(&host, SomWndArgs().At(10, 10).AutoSized());
    text.SetText(kTwoLinks);
    POINT first = RunCentre(text, 0), plain = RunCentre(text, 1), second = RunCentre(text, 2);

    // Pressing on the first link and letting go on the second sends 8, not 7: the press only arms
    // the control, and the link under the release decides.
    host.Mouse(WM_MOUSEMOVE, first.x, first.y);
    host.Mouse(WM_LBUTTONDOWN, first.x, first.y, MK_LBUTTON);
    host.Mouse(WM_MOUSEMOVE, second.x, second.y);
    host.Mouse(WM_LBUTTONUP, second.x, second.y);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].id, 8);

    // Commands add up in the host over the whole test, so a count that is still 1 means this drag
    // sent nothing.
    host.Mouse(WM_MOUSEMOVE, first.x, first.y);
    host.Mouse(WM_LBUTTONDOWN, first.x, first.y, MK_LBUTTON);
    host.Mouse(WM_MOUSEMOVE, plain.x, plain.y);
    host.Mouse(WM_LBUTTONUP, plain.x, plain.y);
    EXPECT_EQ(host.commands.size(), 1u) << "released over plain text";

    host.Mouse(WM_MOUSEMOVE, first.x, first.y);
    host.Mouse(WM_LBUTTONDOWN, first.x, first.y, MK_LBUTTON);
    // The point lies inside the 400 by 200 host but away from the label. The release must still
    // end the press there, or the run would stay marked as pressed.
    host.Mouse(WM_MOUSEMOVE, 390, 190);  // out of the control
    host.Mouse(WM_LBUTTONUP, 390, 190);
    EXPECT_EQ(host.commands.size(), 1u) << "released outside the control";
    EXPECT_EQ(text.PressedRun(), -1);
}

TEST(TextWnd, LinkColoursPaintedForNormalHoverAndDisabled) {
    TestHost host;
    CSomTextWnd text;
    text.Create(&host, SomWndArgs().At(10, 10).AutoSized());
    text.SetText(kTwoLinks);
    // The rectangles are taken once and used for all three renderings, since hovering and
    // disabling change colours and not the layout.
    RECT first = RunArea(text, 0), second = RunArea(text, 2);

    auto idle = Render(host);
    EXPECT_TRUE(idle.Contains(first, ToRgb(CSomTextWnd::kLinkColor)));
    EXPECT_FALSE(idle.Contains(first, ToRgb(CSomTextWnd::kHoverColor)));

    POINT over = RunCentre(text, 0);
    host.Mouse(WM_MOUSEMOVE, over.x, over.y);
    EXPECT_EQ(text.HoverRun(), 0);
    auto hovered = Render(host);
    EXPECT_TRUE(hovered.Contains(first, ToRgb(CSomTextWnd::kHoverColor)));
    EXPECT_FALSE(hovered.Contains(first, ToRgb(CSomTextWnd::kLinkColor)));
    // Hover belongs to a single run: the other link of the same control keeps its normal colour.
    EXPECT_TRUE(hovered.Contains(second, ToRgb(CSomTextWnd::kLinkColor)));

    // The pointer is still over the first link, so this also shows that the disabled colour wins
    // over the hover colour.
    text.Enable(false);
    auto disabled = Render(host);
    EXPECT_TRUE(disabled.Contains(first, ToRgb(CSomTextWnd::kDisabledColor)));
    EXPECT_FALSE(disabled.Contains(first, ToRgb(CSomTextWnd::kHoverColor)));
}

TEST(TextWnd, HoverUnderlinesOnlyInsideAnUnderlineTag) {
    TestHost host;
    CSomTextWnd plain, underlined;
    plain.Create(&host, SomWndArgs().At(10, 10).AutoSized());
    plain.SetText(L"{&#a=button:1}link{&#/a}");
    underlined.Create(&host, SomWndArgs().At(10, 60).AutoSized());
    underlined.SetText(L"{&#underline}{&#a=button:1}link{&#/a}{&#/underline}");
    // Equal heights mean that the underline takes no extra room in the layout.
    ASSERT_EQ(plain.Height(), underlined.Height());

    // The underline is a row of hover-coloured pixels across the run, near its bottom.
    auto fullRow = [&](const CSomTextWnd& text) {
        // Each call moves the pointer onto its own label first, because the row is searched for in
        // the hover colour and an idle label has none of it.
        POINT over = RunCentre(text, 0);
        host.Mouse(WM_MOUSEMOVE, over.x, over.y);
        auto canvas = Render(host);
        RECT r = RunArea(text, 0);
        for (int y = r.top; y < r.bottom; ++y) {
            int count = 0;
            for (int x = r.left; x < r.right; ++x)
                count += canvas.At(x, y) == ToRgb(CSomTextWnd::kHoverColor);
            // Three quarters of the width is enough: in a run 40 pixels wide, 30 matching pixels
            // in one row count as a line. The strokes of the letters alone leave too many gaps to
            // reach that.
            if (count >= (r.right - r.left) * 3 / 4) return true;
        }
        return false;
    };
    EXPECT_FALSE(fullRow(plain));
    EXPECT_TRUE(fullRow(underlined));
}

TEST(TextWnd, MaxWidthLimitsAutoSizeAndClipsThePaint) {
    TestHost host;
    const wchar_t kLong[] = L"{&#font=5}A sentence that is far wider than one hundred pixels";
    CSomTextWnd natural, limited;
    // This label is there only to measure the text without a limit. It is hidden so that its black
    // text cannot show up in the canvas examined below.
    natural.Create(&host, SomWndArgs().At(0, 100).AutoSized().Hidden());
    natural.SetText(kLong);
    // If the text were naturally narrower than the limit, the checks on the limited label would
    // prove nothing.
    ASSERT_GE(natural.Width(), 150);

    limited.SetMaxWidth(100);
    limited.Create(&host, SomWndArgs().At(10, 10).AutoSized());
    limited.SetText(kLong);
    EXPECT_EQ(limited.Width(), 100);
    auto canvas = Render(host);
    // The label starts at x 10 and is 100 wide, so its last column is 109 and everything from 110
    // on must be free of text. Black can stand for the text because the host's background is
    // another colour.
    RECT beyond = {110, 10, 300, 10 + limited.Height()};
    RECT inside = {10, 10, 110, 10 + limited.Height()};
    EXPECT_FALSE(canvas.Contains(beyond, 0x000000));
    EXPECT_TRUE(canvas.Contains(inside, 0x000000));
}

TEST(TextWnd, SameTextKeepsStateAndNewTextGivesUpThePress) {
    TestHost host;
    CSomTextWnd text;
    text.Create(&host, SomWndArgs().At(10, 10).AutoSized());
    text.SetText(kTwoLinks);
    POINT first = RunCentre(text, 0);
    host.Mouse(WM_MOUSEMOVE, first.x, first.y);
    host.Mouse(WM_LBUTTONDOWN, first.x, first.y, MK_LBUTTON);
    ASSERT_EQ(text.PressedRun(), 0);

    // Setting an identical text must change nothing: the hovered and pressed runs stay and the
    // control keeps the mouse, so a click in progress survives a repeated update.
    text.SetText(kTwoLinks);
    EXPECT_EQ(text.PressedRun(), 0);
    EXPECT_EQ(text.HoverRun(), 0);
    EXPECT_EQ(host.CaptureControl(), &text);

    // The hovered and pressed runs are indexes into the old list of runs, so a new text has to
    // reset both to -1.
    text.SetText(L"{&#a=button:9}other{&#/a}");
    EXPECT_EQ(text.PressedRun(), -1);
    EXPECT_EQ(text.HoverRun(), -1);
    EXPECT_EQ(host.CaptureControl(), nullptr);
    // The manager's own record and the system's mouse capture are separate, and both must be given
    // up. Otherwise the host would go on receiving mouse input meant for a press that no longer
    // exists.
    EXPECT_NE(::GetCapture(), host.Handle());
    EXPECT_TRUE(host.commands.empty()) << "giving up the press follows no link";
}

// The label is never created on a host here: parsing into runs works without a window.
TEST(TextWnd, FormatAndNullText) {
    CSomTextWnd text;
    // The arguments are filled in before the markup is parsed, so %d can supply part of a link
    // target.
    text.SetTextFormat(L"{&#a=button:%d}%s{&#/a}", 12, L"License");
    ASSERT_EQ(text.Runs().size(), 1u);
    EXPECT_EQ(text.Runs()[0].link, L"button:12");
    EXPECT_EQ(text.Runs()[0].text, L"License");
    // Null acts like an empty text and clears the runs left by the call before.
    text.SetText(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(text.Runs().empty());
}

namespace {

// The last parameter is the address of the caller's string. Returning 0 stops the enumeration, so
// only the first face is stored.
int CALLBACK TakeFirstFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    *reinterpret_cast<std::wstring*>(param) = font->lfFaceName;
    return 0;
}

// The first font family this system has (Wine prefixes differ: Tahoma is not always there).
std::wstring SomeInstalledFace() {
    std::wstring face;
    LOGFONTW all = {};
    // With DEFAULT_CHARSET and an empty face name, the enumeration covers every installed family.
    all.lfCharSet = DEFAULT_CHARSET;
    fw::ScopedWindowDc screen(nullptr);
    ::EnumFontFamiliesExW(screen.get(), &all, TakeFirstFace, reinterpret_cast<LPARAM>(&face), 0);
    return face;
}

}  // namespace

TEST(SkinFonts, FaceChoiceAndRebuild) {
    const std::wstring installed = SomeInstalledFace();
    ASSERT_FALSE(installed.empty());
    // The list is separated by commas and the first installed face wins, so the unknown name is
    // passed over. When nothing matches, as with empty items only, the answer is "System".
    EXPECT_EQ(skin::ChooseInstalledFace(L"No Such Face Anywhere," + installed), installed);
    EXPECT_EQ(skin::ChooseInstalledFace(L",,,"), L"System");
    EXPECT_EQ(skin::ChooseInstalledFace(L" " + installed), L"System") << "items are not trimmed";

    skin::SetupSkinFonts(installed);
    EXPECT_EQ(skin::SkinFontFace(), installed);
    using skin::SkinFontId;
    struct Spec {
        SkinFontId id;
        int height;
        bool bold;
    };
    for (Spec spec : {Spec{SkinFontId::kSmallBold, 12, true}, Spec{SkinFontId::kMedium, 16, false},
                      Spec{SkinFontId::kTitleBold, 24, true}}) {
        LOGFONTW font = {};
        ASSERT_TRUE(::GetObjectW(skin::SkinFont(spec.id), sizeof(font), &font));
        EXPECT_EQ(font.lfFaceName, installed);
        // A negative height asks GDI for the character height without internal leading, so a 12
        // pixel font is stored as -12.
        EXPECT_EQ(font.lfHeight, -spec.height);
        EXPECT_EQ(font.lfWeight, spec.bold ? FW_BOLD : FW_NORMAL);
    }
    // Number 5 shares the font object of kMedium, while 0 and 11 lie outside the numbering and
    // give null rather than a default font.
    EXPECT_EQ(skin::SkinFontByNumber(5), skin::SkinFont(SkinFontId::kMedium));
    EXPECT_EQ(skin::SkinFontByNumber(0), nullptr);
    EXPECT_EQ(skin::SkinFontByNumber(11), nullptr);
}
