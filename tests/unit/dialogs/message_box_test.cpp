// The skinned message box as a real modal dialog: its size and layout from the text, the
// buttons of each type with their captions and results, dragging, and what it paints.
#include "skin/message_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog_test_support.h"
#include "resources/skin_image_ids.h"
#include "skin/msg_box_dialog.h"
#include "skin/som_skin.h"

using dialogtest::RunModal;
using skin::CMsgBoxDialog;

namespace {

RECT ClientOf(HWND window) {
    RECT rect;
    ::GetClientRect(window, &rect);
    return rect;
}

// The captions are shared by all boxes, and one test below replaces them. Setting them before each
// test keeps the tests independent of their order.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        skin::MessageBoxCaptions captions;
        captions.caption = L"default caption";
        // The index is the command id of the button: IDOK is 1, IDCANCEL 2, IDNO 7 and IDCONTINUE
        // 11. Entry 10, IDTRYAGAIN, stays empty because that button is expected to show the Retry
        // caption.
        const wchar_t* names[12] = {L"",    L"OK", L"Cancel", L"Abort", L"Retry", L"Ignore",
                                    L"Yes", L"No", L"",       L"",      L"",      L"Continue"};
        for (int i = 0; i < 12; ++i) captions.buttons[i] = names[i];
        skin::SetMessageBoxCaptions(captions);
    }
};

}  // namespace

// The separator is the two characters backslash and n, written "\\n" in these literals. Each
// separator adds a line even when nothing stands beside it, so two separators alone give three
// empty lines, and an empty text still gives one.
TEST(MessageLines, SplitAtBackslashNOnly) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {L"one", {L"one"}},
        {L"a\\nb\\nc", {L"a", L"b", L"c"}},
        {L"end\\n", {L"end", L""}},
        {L"\\n\\n", {L"", L"", L""}},
        {L"line\nfeed", {L"line\nfeed"}},  // a real line feed is not a separator
        {L"back\\slash\\", {L"back\\slash\\"}},
        {L"", {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(skin::SplitMessageLines(c.text), c.lines) << "text: " << c.text;
}

TEST_F(MessageBoxTest, OneLineOkBoxIsMinimumSizeWithTheLineBesideTheIcon) {
    CMsgBoxDialog box(IDB_POPUP_LOGO, L"Short text", MB_OK, L"Box caption");
    INT_PTR result = RunModal(box, [&](HWND window) {
        RECT client = ClientOf(window);
        EXPECT_EQ(client.right, 520);
        EXPECT_EQ(client.bottom, 200);
        RECT frame;
        ::GetWindowRect(window, &frame);
        EXPECT_EQ(frame.right - frame.left, 520) << "no border: window and client are the same size";

        const skin::CSomTextWnd& line = *box.Lines().at(0);
        EXPECT_EQ(line.Rect().left, 110);
        EXPECT_EQ(line.Rect().top, 62 + (50 - line.Height()) / 2);
        EXPECT_GT(line.Height(), 0);
        EXPECT_EQ(line.Color(), 0x323232u);

        EXPECT_FALSE(box.Button(0).IsVisible());
        EXPECT_FALSE(box.Button(1).IsVisible());
        const skin::CSomButton4& ok = box.Button(2);
        EXPECT_TRUE(ok.IsVisible());
        EXPECT_EQ(ok.Id(), static_cast<uint32_t>(IDOK));
        EXPECT_EQ(ok.Caption(), L"OK");
        // The row is laid out from the right edge: 520 - 20 margin - 138 width = 362. The top
        // follows from the bottom in the same way: 200 - 20 - 30 = 150.
        EXPECT_EQ(ok.Rect().left, 362);
        EXPECT_EQ(ok.Rect().top, 150);
        EXPECT_EQ(ok.Width(), 138);
        EXPECT_EQ(ok.Height(), 30);
        EXPECT_EQ(ok.CaptionColor(), 0xB36A00u);
        // Hidden buttons still take their places in the row.
        EXPECT_EQ(box.Button(1).Rect().right, 362 - 10);
        // Each step to the left takes one button width and a gap of 10, so button 0 ends at 204
        // and button 1 at 352.
        EXPECT_EQ(box.Button(0).Rect().right, 362 - 10 - 138 - 10);

        wchar_t text[64] = {};
        ::GetWindowTextW(window, text, 64);
        EXPECT_STREQ(text, L"Box caption");
        // The point is relative to the client area and lies inside the OK button, so the press
        // ends the box and RunModal returns the button's id.
        dialogtest::Click(window, ok.Rect().left + 60, ok.Rect().top + 15);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(MessageBoxTest, SizeFollowsTheLines) {
    // Three lines (two separators) and an empty last line that still takes its gap.
    for (const wchar_t* text : {L"first\\nsecond\\nthird", L"first\\nsecond\\nthird\\n"}) {
        CMsgBoxDialog box(0, text, MB_OK, L"");
        RunModal(box, [&](HWND window) {
            int total = 0;
            for (const auto& line : box.Lines()) total += line->Height() + 5;
            // The total counts a 5-pixel gap after the last line too. The minimum height holds
            // until the total passes 120: three lines of 16 pixels give 63 + 80 = 143, so the box
            // stays at 200.
            EXPECT_EQ(ClientOf(window).bottom, std::max(total + 80, 200));
            // With several lines the first one starts at the top of the icon band instead of being
            // centred on it.
            int y = 62;
            for (const auto& line : box.Lines()) {
                EXPECT_EQ(line->Rect().top, y) << "lines stack from 62 with 5 pixels between them";
                y += line->Height() + 5;
            }
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        });
    }
    // Enough lines to pass the minimum height.
    CMsgBoxDialog tall(0, L"1\\n2\\n3\\n4\\n5\\n6\\n7", MB_OK, L"");
    RunModal(tall, [&](HWND window) {
        int total = 0;
        for (const auto& line : tall.Lines()) total += line->Height() + 5;
        // Makes sure that the text really passes the minimum; otherwise the next check would not
        // be testing the height formula.
        ASSERT_GT(total + 80, 200);
        EXPECT_EQ(ClientOf(window).bottom, total + 80);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
}

TEST_F(MessageBoxTest, WideLineWidensTheBox) {
    std::wstring wide(120, L'W');
    CMsgBoxDialog box(0, L"short\\n" + wide, MB_OK, L"");
    RunModal(box, [&](HWND window) {
        const int widest = box.Lines().at(1)->Width();
        // The 140 covers the 110 pixels left of the text and 30 to its right. The line must be
        // wider than 380 pixels for the formula to beat the minimum width of 520.
        ASSERT_GT(widest + 140, 520);
        EXPECT_EQ(ClientOf(window).right, widest + 140);
        // The buttons follow the widened right edge and keep their margin of 20.
        EXPECT_EQ(box.Button(2).Rect().right, widest + 140 - 20);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
}

TEST_F(MessageBoxTest, ButtonsCaptionsAndResultsOfEachType) {
    // What one of the three button places holds, from left to right. Types with fewer buttons fill
    // the places from the right, and an unused place keeps id 1 and an empty caption.
    struct Slot {
        bool visible;
        int id;
        const wchar_t* caption;
    };
    struct Case {
        UINT type;
        Slot slots[3];
        // The result when the box is closed without a button. MB_OK alone gives IDOK; the others
        // give IDCANCEL, even MB_YESNO, which has no Cancel button. Callers of a Yes/No box must
        // therefore expect a third answer.
        INT_PTR closeResult;
    };
    // Type 7 lies past the last known type: it shows a single OK button but still closes with
    // IDCANCEL. The last case adds an icon flag to MB_OK, which must change neither the buttons
    // nor the close result.
    const Case cases[] = {
        {MB_OK, {{false, 1, L""}, {false, 1, L""}, {true, 1, L"OK"}}, IDOK},
        {MB_OKCANCEL, {{false, 1, L""}, {true, 1, L"OK"}, {true, 2, L"Cancel"}}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {{true, 3, L"Abort"}, {true, 4, L"Retry"}, {true, 5, L"Ignore"}}, IDCANCEL},
        {MB_YESNOCANCEL, {{true, 6, L"Yes"}, {true, 7, L"No"}, {true, 2, L"Cancel"}}, IDCANCEL},
        {MB_YESNO, {{false, 1, L""}, {true, 6, L"Yes"}, {true, 7, L"No"}}, IDCANCEL},
        {MB_RETRYCANCEL, {{false, 1, L""}, {true, 4, L"Retry"}, {true, 2, L"Cancel"}}, IDCANCEL},
        {MB_CANCELTRYCONTINUE,
         {{true, 2, L"Cancel"}, {true, 10, L"Retry"}, {true, 11, L"Continue"}},
         IDCANCEL},
        {7, {{false, 1, L""}, {false, 1, L""}, {true, 1, L"OK"}}, IDCANCEL},
        {MB_ICONINFORMATION | MB_OK, {{false, 1, L""}, {false, 1, L""}, {true, 1, L"OK"}}, IDOK},
    };
    for (const Case& c : cases) {
        // Each visible button ends the box with its own id; the close ends it with the default.
        for (int pressed = -1; pressed < 3; ++pressed) {
            // A hidden place has no button to press. The visible ones and the close together make
            // 27 boxes for the nine types.
            if (pressed >= 0 && !c.slots[pressed].visible) continue;
            // Every press needs a box of its own, because the press ends the one it is made in.
            CMsgBoxDialog box(0, L"Question?", c.type, L"");
            INT_PTR result = RunModal(box, [&](HWND window) {
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(box.Button(i).IsVisible(), c.slots[i].visible)
                        << "type " << c.type << " button " << i;
                    EXPECT_EQ(box.Button(i).Id(), static_cast<uint32_t>(c.slots[i].id)) << "type " << c.type;
                    EXPECT_EQ(box.Button(i).Caption(), c.slots[i].caption) << "type " << c.type;
                }
                if (pressed < 0) {
                    ::SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);  // system menu or Alt+F4
                } else {
                    const RECT& r = box.Button(pressed).Rect();
                    dialogtest::Click(window, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                }
            });
            // For MB_YESNO, pressed = 1 clicks the middle place and must return 6, while pressed =
            // -1 must return IDCANCEL.
            EXPECT_EQ(result, pressed < 0 ? c.closeResult : c.slots[pressed].id) << "type " << c.type;
        }
    }
}

TEST_F(MessageBoxTest, OtherCommandsAreIgnored) {
    CMsgBoxDialog box(0, L"Text", MB_YESNO, L"");
    INT_PTR result = RunModal(box, [&](HWND window) {
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(8, 0), 0);
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDYES, 1), 0);  // not a click: code 1
        // SendMessage returns after the box has handled the command, so a box that had ended on
        // either command would already show it here. It would also return something other than the
        // IDNO posted next.
        EXPECT_TRUE(::IsWindowVisible(window));
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDNO, 0), 0);
    });
    EXPECT_EQ(result, IDNO);
}

TEST_F(MessageBoxTest, PressOnEmptySpaceOrPlainTextDragsButNotOnALink) {
    // The second line is a link whose command is 99, an id that belongs to none of the buttons.
    CMsgBoxDialog box(0, L"plain text\\n{&#a=button:99}a link{&#/a}", MB_OK, L"");
    dialogtest::DragGuard guard;
    INT_PTR result = RunModal(box, [&](HWND window) {
        dialogtest::Click(window, 300, 20);  // empty space
        // The count adds up over the whole test, so each check compares with the previous one: 1,
        // then 2, then still 2 after the link.
        EXPECT_EQ(guard.Count(), 1);
        const RECT& plain = box.Lines().at(0)->Rect();
        // Three pixels from the left edge and halfway down is a point on the text itself, not on
        // the empty space beside it.
        dialogtest::Click(window, plain.left + 3, (plain.top + plain.bottom) / 2);
        EXPECT_EQ(guard.Count(), 2);
        const RECT& link = box.Lines().at(1)->Rect();
        dialogtest::Click(window, link.left + 3, (link.top + link.bottom) / 2);
        EXPECT_EQ(guard.Count(), 2) << "the link claims the press";
        EXPECT_TRUE(::IsWindowVisible(window)) << "its command 99 does not end the box";
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(MessageBoxTest, PaintsBackgroundLogoAndIcon) {
    CMsgBoxDialog box(IDB_POPUP_LOGO, L"Text", MB_OK, L"");
    RunModal(box, [&](HWND window) {
        dialogtest::Canvas shot = dialogtest::RenderClient(window);
        skin::CSomSkin& s = skin::Skin();
        // Without this check a missing icon would leave both pictures alike and the comparison
        // would pass without proving anything.
        ASSERT_GT(s.informationIcon.FrameWidth(), 0);
        // The icon and logo, drawn alone over the same background, give the same pixels.
        dialogtest::Canvas expected(520, 200);
        // The background has to come first, since the logo and the icon are drawn over it. The
        // flush afterwards completes batched GDI drawing before pixels are read.
        s.messageBoxBackground.Draw(expected.Dc(), 0, 0, 520, 200, 0);
        skin::CSomBitmap logo(IDB_POPUP_LOGO);
        logo.DrawFrame(expected.Dc(), 0, 0, 0);
        s.informationIcon.DrawFrame(expected.Dc(), 30, 62, 0);
        ::GdiFlush();
        // The first two points lie in the icon, whose corner is at (30, 62). The others are spread
        // over the top strip, the lower left corner and the right edge.
        const POINT probes[] = {{30 + 25, 62 + 25}, {30 + 10, 62 + 40}, {20, 20},
                                {100, 10},          {5, 190},           {515, 100}};
        for (const POINT& p : probes)
            EXPECT_EQ(shot.At(p.x, p.y), expected.At(p.x, p.y)) << p.x << "," << p.y;
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
}

TEST_F(MessageBoxTest, TheIconSaysWhatKindOfMessageItIs) {
    skin::CSomSkin& s = skin::Skin();
    // A box without an icon flag gets the information icon, and a question shares the warning
    // icon. Checking the pointer shows which picture was chosen; the painted pixel below shows
    // that it reaches the screen.
    const struct {
        UINT type;
        skin::CSomBitmap* icon;
    } cases[] = {{MB_OK, &s.informationIcon},
                 {MB_OK | MB_ICONINFORMATION, &s.informationIcon},
                 {MB_OK | MB_ICONERROR, &s.errorIcon},
                 {MB_YESNO | MB_ICONWARNING, &s.warningIcon},
                 {MB_YESNO | MB_ICONQUESTION, &s.warningIcon}};
    // One pixel per case, in the order of the table, so marks[2] is the error icon and marks[3]
    // the warning.
    std::vector<uint32_t> marks;
    for (const auto& c : cases) {
        ASSERT_GT(c.icon->FrameWidth(), 0) << c.type;
        CMsgBoxDialog box(0, L"Text", c.type, L"");
        EXPECT_EQ(box.Icon(), c.icon) << c.type;
        RunModal(box, [&](HWND window) {
            // Inside the mark, where the disc of information and error and the triangle of
            // the warning each have their own colour.
            dialogtest::Canvas shot = dialogtest::RenderClient(window);
            marks.push_back(shot.At(30 + 12, 62 + 30));
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        });
    }
    // The comparisons below index up to 4, so the test must stop here if a box did not add its
    // pixel.
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[0], marks[1]);
    EXPECT_NE(marks[0], marks[2]);
    EXPECT_NE(marks[0], marks[3]);
    EXPECT_NE(marks[2], marks[3]);
    EXPECT_EQ(marks[3], marks[4]);
}

TEST_F(MessageBoxTest, ShowSkinMessageBoxCentresOverItsOwner) {
    // The owner's centre is (410, 300), so a box of the minimum size, 520 by 200, has to span 150
    // to 670 and 200 to 400.
    RECT ownerRect = {60, 50, 60 + 700, 50 + 500};
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, ownerRect.left,
                                   ownerRect.top, 700, 500, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    CMsgBoxDialog box(0, L"Centred", MB_OK, L"");
    // The owner is destroyed after RunModal returns, because Windows destroys owned windows
    // together with their owner.
    RunModal(
        box,
        [&](HWND window) {
            RECT r;
            ::GetWindowRect(window, &r);
            EXPECT_EQ(::GetWindow(window, GW_OWNER), owner);
            EXPECT_EQ((r.left + r.right) / 2, (ownerRect.left + ownerRect.right) / 2);
            EXPECT_EQ((r.top + r.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2);
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        },
        owner);
    ::DestroyWindow(owner);
}

TEST_F(MessageBoxTest, KeysMoveBetweenAndPressTheButtonsAndEscClosesTheBox) {
    constexpr WPARAM kNone = 0;
    struct Case {
        UINT type;
        // Entries that a case leaves out are zero, equal to kNone, and are skipped when the keys
        // are posted.
        WPARAM keys[3];
        INT_PTR result;
    };
    // Esc gives IDOK in a box with OK alone and IDCANCEL in the others. Focus starts on the first
    // shown button unless MB_DEFBUTTON2 moves it: in a Yes/No box Tab then Enter gives IDNO, while
    // Down then Up comes back to Yes.
    const Case cases[] = {
        {MB_OK, {VK_RETURN}, IDOK},
        {MB_OK, {VK_ESCAPE}, IDOK},
        {MB_OKCANCEL, {VK_RETURN}, IDOK},
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_RETURN}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNO, {VK_ESCAPE}, IDCANCEL},  // neither Cancel nor one button: closed, as WM_CLOSE does
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        // Enter and Space press the focused button, which Tab and the arrows move.
        {MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},
        {MB_YESNO, {VK_RIGHT, VK_SPACE}, IDNO},
        {MB_YESNO, {VK_DOWN, VK_UP, VK_RETURN}, IDYES},
        {MB_YESNOCANCEL, {VK_LEFT, VK_RETURN}, IDCANCEL},  // from the first button round to the last
    };
    for (const Case& c : cases) {
        CMsgBoxDialog box(0, L"Question?", c.type, L"");
        INT_PTR result = RunModal(box, [&](HWND window) {
            EXPECT_TRUE(box.IsFocusMarkShown()) << "the default button shows its focus from the start";
            // Posted: the dialog's own loop sees the keys as typed keys reach it.
            for (WPARAM key : c.keys)
                if (key != kNone) ::PostMessageW(window, WM_KEYDOWN, key, 1);
            // Keys that end nothing leave the box to this later click.
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDRETRY, 0), 0);
        });
        EXPECT_EQ(result, c.result) << "type " << c.type << " first key " << c.keys[0];
    }
}

TEST_F(MessageBoxTest, ReadersGetTheLinesAndTheShownButtons) {
    // A fresh set of captions replaces the one from SetUp. Only the two buttons of this box are
    // filled in, here under captions that differ from their ids.
    skin::MessageBoxCaptions captions;
    captions.buttons[IDYES] = L"OK";
    captions.buttons[IDNO] = L"Go to website";
    skin::SetMessageBoxCaptions(captions);
    CMsgBoxDialog box(0, L"{&#color=0x202020}First line{&#/color}\\n\\nSecond", MB_YESNO, L"");
    RunModal(box, [&](HWND window) {
        const std::vector<skin::AccessibleItem> items = box.AccessibleItems();
        // Three lines and three button places shrink to four items: the empty line and the hidden
        // first button are left out. The check must stop the test, as the items are indexed below.
        ASSERT_EQ(items.size(), 4u) << "the empty line is left out";
        // The name is the text as it is shown, without the colour markup around it.
        EXPECT_EQ(items[0].name, L"First line");
        EXPECT_EQ(items[0].role, ROLE_SYSTEM_STATICTEXT);
        EXPECT_EQ(items[1].name, L"Second");
        EXPECT_EQ(items[2].name, L"OK");
        EXPECT_EQ(items[2].role, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(items[3].name, L"Go to website");
        // The focus is on Yes, the first shown button, and is reported by the same control pointer
        // as its item in the list.
        EXPECT_EQ(box.FocusedControl(), items[2].control);
        // The client object answers the system's request for it.
        EXPECT_GT(::SendMessageW(window, WM_GETOBJECT, 0, OBJID_CLIENT), 0);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
}
