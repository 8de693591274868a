#pragma once
// The two painting contexts every skinned window shares. They are made on first use and
// live until the process ends; only the user-interface thread touches them.
#include <windows.h>

#include <string>

namespace skin {

// Screen-compatible memory DC with a 1024 x 128 bitmap: transparent controls that fit are
// composed here (background, then control) and copied to the target in one blit.
constexpr int kBackBufferWidth = 1024;
constexpr int kBackBufferHeight = 128;
HDC BackBuffer();

// Screen-compatible memory DC without a bitmap of its own: the blit source for skin images
// and the context fonts are measured on.
HDC SourceDC();

// Extent of a single line of text in the given font, measured on SourceDC.
SIZE MeasureText(HFONT font, const std::wstring& text);

}  // namespace skin
