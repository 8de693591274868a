// The toolkit's dialog base and its in-memory template: the template's fields, the close
// button, the commands that end it and the rounded window region.
#include "skin/som_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dialog_test_support.h"
#include "framework/mem_dlg_template.h"
#include "skin/som_skin.h"

namespace {

// A CSomDialog with its own map (the base's) and the rounded region.
class RoundDialog : public skin::CSomDialog {
public:
    // Both images come from the program-wide skin and are set in the constructor, so they are
    // already in place when RunModal is called on the dialog.
    RoundDialog() {
        background_ = &skin::Skin().dialogBackground;
        closeImage_ = &skin::Skin().closeButton;
    }
};

}  // namespace

TEST(DialogTemplate, StandardLayoutWithFontAndNoControls) {
    fw::CMemDlgTemplate t;
    t.Create(WS_POPUP | WS_SYSMENU, WS_EX_TOOLWINDOW, 0, 0, 187, 98, L"", L"MS Shell Dlg", 8);
    const DLGTEMPLATE* head = t.Template();
    ASSERT_NE(head, nullptr);
    // Windows requires a dialog template in memory to start on a 32-bit boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(head) % 4, 0u);
    // DS_SETFONT was not among the styles passed in. Giving a font adds it, and without it the
    // system would not read the point size and face that follow the header.
    EXPECT_EQ(head->style, static_cast<DWORD>(WS_POPUP | WS_SYSMENU | DS_SETFONT));
    EXPECT_EQ(head->dwExtendedStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(head->cdit, 0);
    EXPECT_EQ(head->cx, 187);
    EXPECT_EQ(head->cy, 98);
    // The variable part follows the fixed header directly as 16-bit words. Menu, class and caption
    // each take a single zero word here, so the point size is word 3 and the face name starts at
    // word 4.
    const WORD* words =
        reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(head) + sizeof(DLGTEMPLATE));
    EXPECT_EQ(words[0], 0) << "no menu";
    EXPECT_EQ(words[1], 0) << "the system's dialog class";
    EXPECT_EQ(words[2], 0) << "empty caption";
    EXPECT_EQ(words[3], 8) << "point size";
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(words + 4)), L"MS Shell Dlg");
}

TEST(SomDialog, CloseButtonTopRightAndCommandsEndTheDialog) {
    struct Case {
        WPARAM command;
        INT_PTR result;
    };
    // These are both ends of the accepted range 1 to 11 and one id between them, all with
    // notification code 0 in the high word. The id itself becomes the result of the modal run.
    const Case cases[] = {{MAKEWPARAM(1, 0), 1}, {MAKEWPARAM(11, 0), 11}, {MAKEWPARAM(6, 0), 6}};
    for (const Case& c : cases) {
        RoundDialog dialog;
        // The two refused commands are sent, so they have been fully handled before the visibility
        // check. The accepted one is posted and waits in the queue until messages are next
        // fetched.
        INT_PTR result = dialogtest::RunModal(dialog, [&](HWND window) {
            ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(12, 0), 0);  // outside 1 to 11
            ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(1, 1), 0);   // not code 0
            EXPECT_TRUE(::IsWindowVisible(window));
            ::PostMessageW(window, WM_COMMAND, c.command, 0);
        });
        EXPECT_EQ(result, c.result);
    }

    RoundDialog dialog;
    INT_PTR result = dialogtest::RunModal(dialog, [&](HWND window) {
        RECT client;
        ::GetClientRect(window, &client);
        const skin::CSomButton3& close = dialog.CloseButton();
        EXPECT_EQ(close.Id(), static_cast<uint32_t>(IDCANCEL));
        EXPECT_GT(close.Width(), 0);
        // The button keeps 5 pixels from the right edge: in a client area 300 wide, a button 20
        // wide starts at 275.
        EXPECT_EQ(close.Rect().left, client.right - close.Width() - 5);
        EXPECT_EQ(close.Rect().top, 1);
        dialogtest::Click(window, close.Rect().left + 5, close.Rect().top + 5);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(SomDialog, RoundedRegionCutsTheCorners) {
    RoundDialog dialog;
    dialogtest::RunModal(dialog, [&](HWND window) {
        ::SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        // GetWindowRgn copies into a region that must already exist, hence the empty one. It
        // returns ERROR when the window has no region at all.
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(window, region), ERROR);
        // In a window of 300 by 200 the last pixel is (299, 199). At the top left (1, 1) is cut
        // away while (3, 3) below is kept, which bounds the size of the rounding from both sides.
        const POINT outside[] = {{0, 0}, {1, 1}, {298, 1}, {1, 198}, {298, 198}, {299, 199}};
        for (const POINT& p : outside) EXPECT_FALSE(::PtInRegion(region, p.x, p.y)) << p.x << "," << p.y;
        const POINT inside[] = {{150, 0}, {0, 100}, {299, 100}, {150, 199}, {3, 3}, {150, 100}};
        for (const POINT& p : inside) EXPECT_TRUE(::PtInRegion(region, p.x, p.y)) << p.x << "," << p.y;
        ::DeleteObject(region);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
}

TEST(SomDialog, UnclaimedPressDragsTheDialog) {
    RoundDialog dialog;
    dialogtest::DragGuard guard;
    dialogtest::RunModal(dialog, [&](HWND window) {
        // The close button sits at the top right, so this point is left to the dialog itself.
        dialogtest::Click(window, 40, 40);
        EXPECT_EQ(guard.Count(), 1);
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(1, 0), 0);
    });
}
