#pragma once
// The screen's scale for everything the skin draws: geometry, fonts and images are specified
// at 96 dots per inch and multiplied by the screen's dots per inch / 96, so that at 144 or 192
// the windows are drawn at 1.5 or 2 times their size (the program declares itself DPI-aware,
// and the system leaves its windows unstretched). Read once from the screen; any thread.
#include <windows.h>

namespace skin {

// The screen's dots per inch (LOGPIXELSY), 96 when it cannot be read.
int SkinDpi();
// pixels at 96 DPI, at the screen's scale (rounded to the nearest pixel).
int Scale(int pixels);

}  // namespace skin
