/*
 * Creates a host's tool-tip control, ties it to the adapter that registers tools with it, and
 * forwards messages to it.
 */
#include "skin/tool_tip_host.h"

#include <commctrl.h>

#include "framework/app_module.h"

namespace skin {

HWND CreateHostToolTip(CSomToolTipAdapter& adapter, HWND host) {
    HWND toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, host, nullptr,
                                     fw::Module().Instance(), nullptr);
    if (!toolTip) return nullptr;
    adapter.SetToolTipWindow(toolTip, host);
    ::SendMessageW(toolTip, TTM_ACTIVATE, TRUE, 0);
    return toolTip;
}

// The handle can outlast its window, because destroying the host also destroys the tool tip it
// owns.
void RelayToolTipEvent(HWND toolTip, MSG* msg) {
    if (toolTip && ::IsWindow(toolTip))
        ::SendMessageW(toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

}  // namespace skin
