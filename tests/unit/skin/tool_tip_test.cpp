// Tool tips of tip-enabled buttons, with the platform's tool-tip control.
#include <windows.h>
#include <gtest/gtest.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include <string>

#include "skin/som_button4.h"
#include "skin/som_wnd_tip_impl.h"
#include "skin_test_support.h"

using skin::kSomVisible;
using skin::SomWndArgs;
using skintest::TestHost;

namespace {
using TipButton = skin::CSomWndTipImpl<skin::CSomButton4>;
}

// The buttons lie at x 0 to 49 and 100 to 149, so the pointer can move from one to the other and
// then to a point over neither.
TEST(ToolTips, HoverRegistersOneToolAtATime) {
    ::InitCommonControls();
    TestHost host;
    HWND tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, host.Handle(), nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(tip, nullptr);
    host.SetToolTipWindow(tip, host.Handle());
    TipButton first, second;
    first.SetToolTip(L"first tip");
    second.SetToolTip(L"second tip");
    first.Create(&host, SomWndArgs().Sized(50, 20).WithId(1));
    second.Create(&host, SomWndArgs().At(100, 0).Sized(50, 20).WithId(2));

    // Returns 0 unless exactly one tool is registered, so comparing the result with 1 checks the
    // count and the id together.
    auto onlyToolId = [&]() -> UINT_PTR {
        if (::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0) != 1) return 0;
        TOOLINFOW info = {sizeof(info)};
        ::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info));
        return info.uId;
    };
    // Plays the part of the tool-tip control: it sends the host the same request for text that the
    // control sends before showing a tip. A missing text is returned as an empty string.
    auto textFor = [&](UINT_PTR id) {
        NMTTDISPINFOW info = {};
        info.hdr.hwndFrom = tip;
        info.hdr.idFrom = id;
        info.hdr.code = TTN_GETDISPINFOW;
        ::SendMessageW(host.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return std::wstring(info.lpszText ? info.lpszText : L"");
    };

    host.Mouse(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(onlyToolId(), 1u);
    EXPECT_EQ(textFor(1), L"first tip");
    EXPECT_EQ(host.AddToolTip(&first, 0, nullptr), 0) << "already registered";

    host.Mouse(WM_MOUSEMOVE, 110, 10);
    // The id is 1 again although the second button has id 2: tools are numbered on their own, and
    // the number is free once the first tool is gone.
    EXPECT_EQ(onlyToolId(), 1u) << "the first tool went when the pointer left";
    EXPECT_EQ(textFor(1), L"second tip");

    host.Mouse(WM_MOUSEMOVE, 300, 100);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    ::DestroyWindow(tip);
}
