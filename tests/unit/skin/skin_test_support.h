#pragma once
// What the skin tests share: GDI+ started for the whole program, a real host window with a
// control manager that records the commands it receives, and a 32-bit DIB canvas whose
// pixels can be read back.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas.h"
#include "framework/message_map.h"
#include "framework/unique_handle.h"
#include "framework/window_impl.h"
#include "skin/som_wnd_manager.h"

namespace skintest {

// Screen colours as 0xRRGGBB, as a picture viewer shows them.
constexpr uint32_t kHostBackground = 0x204060;

struct Command {
    WORD id;
    WORD code;
    LPARAM sender;
};

class TestHost : public fw::CWindowImpl, public skin::CSomWndManager {
public:
    // A popup at (x, y) of the given client size. Hidden unless a test needs the screen
    // (pointer position, update regions): under Wine without a window manager, destroying a
    // shown window waits for X for two seconds.
    explicit TestHost(int width = 400, int height = 200, int x = 40, int y = 40, bool shown = false);
    ~TestHost() override;

    BEGIN_MSG_MAP(TestHost)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnUnclaimedPress)
    END_MSG_MAP()

    // A plain colour, so tests tell the background from the controls.
    void DrawBackground(HDC dc, const RECT* rect) override;

    // Sends a mouse message at host client coordinates through the window procedure.
    LRESULT Mouse(UINT message, int x, int y, WPARAM keys = 0);
    // Press and release at one point.
    void Click(int x, int y);

    std::vector<Command> commands;
    // Called inside the WM_COMMAND handler, while the sender is still in its click.
    std::function<void(const Command&)> onCommand;
    int unclaimedPresses = 0;
    int backgroundPaints = 0;

private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT OnUnclaimedPress(UINT, WPARAM, LPARAM, bool&) {
        ++unclaimedPresses;
        return 0;
    }
};

using testsupport::Canvas;

// The host's client area as WM_PRINTCLIENT paints it (background, then the controls).
Canvas Render(TestHost& host);

// A COLORREF (0x00BBGGRR) as 0xRRGGBB.
constexpr uint32_t ToRgb(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

}  // namespace skintest
