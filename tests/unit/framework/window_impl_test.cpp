// The window implementation and its message maps on real windows.
#include "framework/window_impl.h"

#include <gtest/gtest.h>

#include "framework/message_map.h"

namespace {

// Creates real popup windows from two classes, one derived from the other, and sends them messages
// to see which map answers and how an object and its HWND are tied together. A message is looked
// up in ProbeWindow's map first, then through the chain in BaseWindow's, and goes to DefWindowProc
// if no handler takes it. Handlers leave counts and values in public fields, which the tests read
// after the send.
constexpr UINT kAnswer = WM_APP + 1;
constexpr UINT kDeclined = WM_APP + 2;
constexpr UINT kBaseOnly = WM_APP + 3;

class BaseWindow : public fw::CWindowImpl {
public:
    // kAnswer is mapped here too, with a reply of 7, so the 42 the test gets shows that
    // ProbeWindow's own entry was found before the chain.
    BEGIN_MSG_MAP(BaseWindow)
    MESSAGE_HANDLER(kBaseOnly, OnBaseOnly)
    MESSAGE_HANDLER(kAnswer, OnBaseOnly)
    END_MSG_MAP()

    int baseCalls = 0;

private:
    LRESULT OnBaseOnly(UINT, WPARAM, LPARAM, bool&) {
        ++baseCalls;
        return 7;
    }
};

class ProbeWindow : public BaseWindow {
public:
    BEGIN_MSG_MAP(ProbeWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(kAnswer, OnAnswer)
    MESSAGE_HANDLER(kDeclined, OnDeclined)
    COMMAND_ID_HANDLER(5000, OnInstall)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    HWND handleInCreate = nullptr;
    int declinedCalls = 0;
    WORD installCode = 0xFFFF;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&) {
        handleInCreate = Handle();
        return 0;
    }
    LRESULT OnAnswer(UINT, WPARAM wParam, LPARAM, bool&) { return static_cast<LRESULT>(wParam) * 2; }
    LRESULT OnDeclined(UINT, WPARAM, LPARAM, bool& handled) {
        ++declinedCalls;
        handled = false;  // the message goes on to DefWindowProc
        // With handled set to false this value is dropped, and the sender gets 0 instead of 99.
        return 99;
    }
    LRESULT OnInstall(WORD code, WORD, HWND, bool&) {
        installCode = code;
        return 0;
    }
};

}  // namespace

TEST(WindowImpl, RoutesMessagesToTheObjectsMap) {
    ProbeWindow window;
    HWND hwnd = window.Create(nullptr, nullptr, L"probe", WS_POPUP, 0);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(window.Handle(), hwnd);
    EXPECT_EQ(window.handleInCreate, hwnd) << "bound before WM_CREATE";

    // Sending to a window of the same thread runs its handler before SendMessageW returns, so the
    // counters can be read straight afterwards.
    EXPECT_EQ(::SendMessageW(hwnd, kAnswer, 21, 0), 42) << "the derived map comes first";
    EXPECT_EQ(::SendMessageW(hwnd, kDeclined, 0, 0), 0) << "a declined message gets DefWindowProc's reply";
    EXPECT_EQ(window.declinedCalls, 1);
    EXPECT_EQ(::SendMessageW(hwnd, kBaseOnly, 0, 0), 7) << "chained to the base map";
    EXPECT_EQ(window.baseCalls, 1);

    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(5000, 3), 0);
    // MAKEWPARAM puts the id 5000 in the low word and 3 in the high word, and the high word
    // arrives as OnInstall's first argument.
    EXPECT_EQ(window.installCode, 3);

    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(window.Handle(), nullptr) << "the object lets go of the handle with the window";
}

TEST(WindowImpl, ObjectGoingAwayDestroysItsWindow) {
    // Kept outside the inner scope so that the handle can still be asked about after the object is
    // destroyed.
    HWND hwnd = nullptr;
    {
        ProbeWindow window;
        hwnd = window.Create(nullptr, nullptr, L"probe", WS_POPUP, 0);
        ASSERT_NE(hwnd, nullptr);
    }
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST(WindowImpl, ClassesAreRegisteredOncePerWindowClass) {
    ProbeWindow first, second;
    BaseWindow other;
    ASSERT_NE(first.Create(nullptr, nullptr, nullptr, WS_POPUP, 0), nullptr);
    ASSERT_NE(second.Create(nullptr, nullptr, nullptr, WS_POPUP, 0), nullptr);
    ASSERT_NE(other.Create(nullptr, nullptr, nullptr, WS_POPUP, 0), nullptr);
    wchar_t a[64], b[64], c[64];
    ::GetClassNameW(first.Handle(), a, 64);
    ::GetClassNameW(second.Handle(), b, 64);
    ::GetClassNameW(other.Handle(), c, 64);
    EXPECT_STREQ(a, b);
    EXPECT_STRNE(a, c);
    EXPECT_EQ(first.Create(nullptr, nullptr, nullptr, WS_POPUP, 0), nullptr) << "one window per object";
}
