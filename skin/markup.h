#pragma once
// The inline markup of the skin's texts: tags "{&#" BODY "}" that select a skin font
// ("font=N"), a colour ("color=..."), a link ("a=TARGET"), its colour ("acolor=...") and
// underlining, each closed by "/name". Malformed markup never fails: an unterminated tag is
// text, an unknown tag is dropped, a stack never loses its bottom entry.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace skin {

struct TextRun {
    std::wstring text;
    RECT rect = {};        // control coordinates, filled by the layout
    HFONT font = nullptr;  // null: the control's default font
    int32_t color = -1;    // COLORREF, negative: the default
    std::wstring link;     // empty: not a link
    bool underline = false;
};

// Splits the markup into runs; fonts come from the skin's font table.
std::vector<TextRun> ParseMarkup(const std::wstring& markup);

// "#hex", "0xhex" / "0Xhex" or decimal, read as far as digits go (unreadable: 0).
int32_t ParseMarkupColor(const std::wstring& value);

}  // namespace skin
