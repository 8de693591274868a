/*
 * Lays out a dialog template as one block of memory: the fixed header, then the variable fields as
 * a run of WORDs. The fields have no offsets of their own, so the system finds each by reading
 * past the one before, and their order must not change. Another Create replaces the earlier block,
 * and with it pointers from Template().
 */
#include "framework/mem_dlg_template.h"

#include <cstring>

namespace fw {

void CMemDlgTemplate::Create(DWORD style, DWORD exStyle, short x, short y, short width, short height,
                             const std::wstring& caption, const std::wstring& fontFace, WORD pointSize) {
    if (!fontFace.empty()) style |= DS_SETFONT;
    std::vector<WORD> tail;
    tail.push_back(0);  // no menu
    tail.push_back(0);  // the system's dialog class
    tail.insert(tail.end(), caption.begin(), caption.end());
    tail.push_back(0);
    // The style decides, not the face: a caller that sets DS_SETFONT itself gets the font fields
    // even with an empty face, because the system will read them.
    if (style & DS_SETFONT) {
        tail.push_back(pointSize);
        tail.insert(tail.end(), fontFace.begin(), fontFace.end());
        tail.push_back(0);
    }

    DLGTEMPLATE head = {};
    head.style = style;
    head.dwExtendedStyle = exStyle;
    head.cdit = 0;
    head.x = x;
    head.y = y;
    head.cx = width;
    head.cy = height;

    // DLGTEMPLATE is 18 bytes; the WORD fields follow it without padding.
    const size_t bytes = sizeof(DLGTEMPLATE) + tail.size() * sizeof(WORD);
    // Rounded up to whole DWORDs: the caption "Hey" without a font makes 6 words, so 18 + 12 = 30
    // bytes take 8 DWORDs, the last two bytes zero.
    words_.assign((bytes + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    auto* out = reinterpret_cast<unsigned char*>(words_.data());
    std::memcpy(out, &head, sizeof(DLGTEMPLATE));
    std::memcpy(out + sizeof(DLGTEMPLATE), tail.data(), tail.size() * sizeof(WORD));
}

}  // namespace fw
