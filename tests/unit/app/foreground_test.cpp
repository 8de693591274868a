#include "app/foreground.h"

#include <gtest/gtest.h>

#include "framework/unique_handle.h"

namespace app {
namespace {

fw::UniqueWindow MakeTopWindow(const wchar_t* title) {
    HWND window = ::CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::UpdateWindow(window);
    return fw::UniqueWindow(window);
}

// Another window owns the foreground; the routine must take it back for ours.
TEST(Foreground, BringsTheWindowInFrontOfTheCurrentForegroundWindow) {
    fw::UniqueWindow ours = MakeTopWindow(L"ours");
    fw::UniqueWindow other = MakeTopWindow(L"other");
    ASSERT_TRUE(ours && other);
    ::SetForegroundWindow(other.get());
    ASSERT_EQ(::GetForegroundWindow(), other.get());
    BringWindowToForeground(ours.get());
    EXPECT_EQ(::GetForegroundWindow(), ours.get());
    BringWindowToForeground(ours.get());  // already in front: stays so
    EXPECT_EQ(::GetForegroundWindow(), ours.get());
}

}  // namespace
}  // namespace app
