#pragma once
// The caption drawing the window-specific text buttons share: font 6 when bold, else font 1;
// grey when disabled, else the caption colour; transparent background; the DC's font, colour
// and background mode restored afterwards.
#include <windows.h>

#include "skin/som_button4.h"

namespace skin {

// Draws button's caption (nothing when it is empty) into rect with DrawTextW's format.
void DrawButtonCaption(HDC dc, const CSomButton4& button, RECT rect, UINT format);

}  // namespace skin
