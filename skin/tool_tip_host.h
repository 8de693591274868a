#pragma once
// What a host window does for the tool tips of its controls: it makes the platform's tool-tip
// control, hands it to its manager's adapter and lets it see the pointer through its message
// filter. Host thread only.
#include <windows.h>

#include "skin/tool_tip_adapter.h"

namespace skin {

// Creates the tool-tip control owned by host (no name, style 0), assigns it and host to the
// adapter and activates it. Null when the control cannot be made; the adapter then keeps only
// its tables.
HWND CreateHostToolTip(CSomToolTipAdapter& adapter, HWND host);

// Relays msg to the tool-tip control, which only learns of the pointer this way.
void RelayToolTipEvent(HWND toolTip, MSG* msg);

}  // namespace skin
