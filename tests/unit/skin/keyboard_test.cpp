// The keyboard side of the control manager on a real host window: the Tab order over the
// controls that can take the focus, Enter and Space on the focused one, and its mark.
#include <gtest/gtest.h>

#include "skin/som_button4.h"
#include "skin/som_text_wnd.h"
#include "skin_test_support.h"

using skin::kSomAutoSize;
using skin::kSomDisabled;
using skin::kSomVisible;
using skin::SomWndArgs;
using skintest::Render;
using skintest::TestHost;

namespace {

bool Key(TestHost& host, WPARAM key) {
    MSG msg = {host.Handle(), WM_KEYDOWN, key, 1, 0, {0, 0}};
    return host.TranslateKeyboard(msg);
}

}  // namespace

TEST(Keyboard, TabSkipsWhatCannotTakeTheFocusAndEnterOrSpacePressesTheFocusedControl) {
    TestHost host;
    skin::CSomButton4 first, disabled, last;
    skin::CSomTextWnd plain, link;
    first.Create(&host, SomWndArgs().At(10, 10).Sized(60, 30).WithId(1));
    disabled.Create(&host, SomWndArgs().At(80, 10).Sized(60, 30).WithId(2).Disabled());
    plain.SetText(L"no link here");
    plain.Create(&host, SomWndArgs().At(10, 60).AutoSized());
    link.SetText(L"see {&#a=button:31}this{&#/a}");
    link.Create(&host, SomWndArgs().At(10, 90).AutoSized());
    last.Create(&host, SomWndArgs().At(150, 10).Sized(60, 30).WithId(3));
    host.SetFocusWnd(&first);

    EXPECT_TRUE(Key(host, VK_RETURN));
    EXPECT_TRUE(Key(host, VK_TAB));  // past the disabled button and the text without a link
    EXPECT_EQ(host.FocusWnd(), &link);
    EXPECT_TRUE(Key(host, VK_SPACE));
    EXPECT_TRUE(Key(host, VK_TAB));
    EXPECT_EQ(host.FocusWnd(), &last);
    EXPECT_TRUE(Key(host, VK_TAB));  // round to the first again
    EXPECT_EQ(host.FocusWnd(), &first);
    first.Show(false);
    EXPECT_TRUE(Key(host, VK_RETURN));  // a hidden control is not pressed
    EXPECT_FALSE(Key(host, 'A'));

    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.commands[0].id, 1);
    EXPECT_EQ(host.commands[1].id, 31);
    EXPECT_EQ(host.commands[1].code, 0);
}

TEST(Keyboard, FocusMarkShowsOnceTheKeyboardWasUsed) {
    TestHost host;
    skin::CSomButton4 first, second;  // no background: the host's colour shows through
    first.Create(&host, SomWndArgs().At(10, 10).Sized(60, 30).WithId(1));
    second.Create(&host, SomWndArgs().At(100, 10).Sized(60, 30).WithId(2));
    host.SetFocusWnd(&first);
    EXPECT_FALSE(host.IsFocusMarkShown());
    EXPECT_EQ(Render(host).At(13, 13), skintest::kHostBackground);

    Key(host, VK_TAB);
    EXPECT_TRUE(host.IsFocusMarkShown());
    auto canvas = Render(host);
    EXPECT_EQ(canvas.At(13, 13), skintest::kHostBackground) << "the first lost its mark";
    bool marked = false;
    for (int x = 103; x < 110; ++x) marked |= canvas.At(x, 13) != skintest::kHostBackground;
    EXPECT_TRUE(marked) << "a dotted line inside the second";
}
