// The options panel as a real window: its size and skin, the path button with the suite
// folder, its tool-tip control with the button's permanent tool, the relay of the pointer to
// that control, and the note to its owner when it is shown or hidden.
#include <windows.h>
#include <gtest/gtest.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "config/installer_config.h"
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "skin/som_skin.h"
#include "tool_tip_probe.h"
#include "windows/config_dlg.h"
#include "wine_test_environment.h"

using testsupport::ToolTipCount;
using testsupport::ToolTipText;

namespace {

const bool kUnmanagedWindows = testsupport::UseUnmanagedWindows();
const bool kGdiplus = testsupport::UseGdiplus();
const wchar_t kSuite[] = L"C:\\Program Files\\Tarvo Halvex";
// The path button: 20 pixels from both sides, the field's 22 pixels centred in the 98.
const RECT kPathButton = {20, 38, 532, 60};

// The panel's owner, which records the panel's show notes.
class Owner : public fw::CWindowImpl {
public:
    Owner() {
        RECT rect = {100, 100, 652, 478};
        Create(nullptr, &rect, L"owner", WS_POPUP, 0);
    }
    ~Owner() override { DestroyWindow(); }

    BEGIN_MSG_MAP(Owner)
    MESSAGE_HANDLER(windows::WM_OPTIONS_PANEL_SHOWN, OnPanelShown)
    END_MSG_MAP()

    std::vector<WPARAM> notes;

private:
    LRESULT OnPanelShown(UINT, WPARAM wParam, LPARAM, bool&) {
        notes.push_back(wParam);
        return 0;
    }
};

struct PanelFixture {
    Owner owner;
    windows::CConfigDlg panel;
    PanelFixture() {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);
        config::Config().suiteFolder = kSuite;
        panel.Create(owner.Handle());
    }
    HWND Tip() const { return panel.ToolTip(); }
    void MouseAt(int x, int y) { ::SendMessageW(panel.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
};

}  // namespace

TEST(OptionsPanel, HasItsSizeAndDrawsItsSkinAndThePath) {
    PanelFixture f;
    ASSERT_TRUE(f.panel.IsWindow());
    RECT client;
    ::GetClientRect(f.panel.Handle(), &client);
    EXPECT_EQ(client.right, windows::kOptionsWidth);
    EXPECT_EQ(client.bottom, windows::kOptionsHeight);
    EXPECT_EQ(f.panel.PathButton().Rect().left, kPathButton.left);
    EXPECT_EQ(f.panel.PathButton().Rect().top, kPathButton.top);
    EXPECT_EQ(f.panel.PathButton().Rect().right, kPathButton.right);
    EXPECT_EQ(f.panel.PathButton().Rect().bottom, kPathButton.bottom);
    EXPECT_EQ(f.panel.PathButton().Caption(), kSuite);

    testsupport::Canvas shown(552, 98, 0x010203);
    ::SendMessageW(f.panel.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shown.Dc()), PRF_CLIENT);
    // The same skin drawn alone: the background over the whole panel, the field's normal frame.
    testsupport::Canvas expected(552, 98, 0x010203);
    skin::Skin().optionsBackground.Draw(expected.Dc(), 0, 0, 552, 98, 0);
    skin::Skin().pathField.DrawH(expected.Dc(), kPathButton.left, kPathButton.top, 512, 0);
    ::GdiFlush();
    const POINT samples[] = {{0, 0},   {1, 1},    {276, 10}, {276, 90}, {551, 97}, {10, 50},
                             {21, 39}, {276, 39}, {531, 59}, {520, 49}, {505, 45}};
    for (const POINT& p : samples) EXPECT_EQ(shown.At(p.x, p.y), expected.At(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_NE(shown.At(276, 10), 0x010203u) << "painted at all";
    const RECT text = {22, 40, 532 - 34, 58};
    EXPECT_TRUE(shown.Contains(text, 0x505050)) << "the path is written on the field";
}

TEST(OptionsPanel, ToolTipControlHoldsThePathButtonsPermanentTool) {
    PanelFixture f;
    HWND tip = f.Tip();
    ASSERT_NE(tip, nullptr);
    wchar_t cls[64] = {};
    ::GetClassNameW(tip, cls, ARRAYSIZE(cls));
    EXPECT_STREQ(cls, L"tooltips_class32");
    EXPECT_EQ(::GetWindow(tip, GW_OWNER), f.panel.Handle());
    EXPECT_EQ(f.panel.ToolTipWindow(), tip);

    ASSERT_EQ(ToolTipCount(tip), 1) << "registered with the panel, before any pointer came";
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(info.uId, 1u);
    EXPECT_EQ(info.hwnd, f.panel.Handle());
    EXPECT_EQ(info.uFlags & TTF_IDISHWND, 0u);
    EXPECT_TRUE(::EqualRect(&info.rect, &kPathButton));
    EXPECT_EQ(ToolTipText(tip, f.panel.Handle(), 1), kSuite) << "asked of the panel with TTN_GETDISPINFOW";
    auto* button = const_cast<windows::CConfigDlg::CPathButton*>(&f.panel.PathButton());
    EXPECT_EQ(f.panel.AddToolTip(button, windows::kPathToolSubTool, nullptr), 0) << "sub-tool 100 is taken";

    // Tip-enabled, the button adds its own tool while the pointer is over it.
    f.MouseAt(100, 48);
    EXPECT_EQ(ToolTipCount(tip), 2);
    EXPECT_EQ(ToolTipText(tip, f.panel.Handle(), 2), kSuite);
    f.MouseAt(5, 5);
    EXPECT_EQ(ToolTipText(tip, f.panel.Handle(), 2), L"") << "not after the pointer left";

    f.panel.DestroyWindow();
    EXPECT_FALSE(::IsWindow(tip)) << "the tool-tip control goes with the panel";
    EXPECT_EQ(f.panel.ToolTipWindow(), nullptr);
}

TEST(OptionsPanel, RelaysThePointerSoTheTipAppearsAndTellsItsOwnerWhenShown) {
    PanelFixture f;
    ::SetWindowPos(f.panel.Handle(), nullptr, 100, 478, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(f.owner.notes.empty()) << "a move is no show";
    // Shown and active: without the always-tip style the control shows tips only for the
    // active window's tools.
    ::ShowWindow(f.panel.Handle(), SW_SHOW);
    EXPECT_EQ(f.owner.notes, (std::vector<WPARAM>{1}));
    ::SetActiveWindow(f.panel.Handle());
    ASSERT_EQ(::GetActiveWindow(), f.panel.Handle());

    HWND tip = f.Tip();
    ASSERT_FALSE(::IsWindowVisible(tip));
    const POINT client = {100, 48};
    POINT screen = client;
    ::ClientToScreen(f.panel.Handle(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    // What the message loop hands the panel's filter: the tool-tip control learns of the
    // pointer only this way.
    MSG move = {f.panel.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), ::GetTickCount(), screen};
    f.panel.PreTranslateMessage(&move);
    const DWORD start = ::GetTickCount();
    while (!::IsWindowVisible(tip) && ::GetTickCount() - start < 5000) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(20);
    }
    EXPECT_TRUE(::IsWindowVisible(tip)) << "the tip shows after the relayed move";

    ::ShowWindow(f.panel.Handle(), SW_HIDE);
    EXPECT_EQ(f.owner.notes, (std::vector<WPARAM>{1, 0}));
}
