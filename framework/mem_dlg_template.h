#pragma once
// An in-memory dialog template for DialogBoxIndirectParamW: the standard (not extended)
// layout with no menu, no class and no controls; dialogs that draw themselves need no more.
#include <windows.h>

#include <string>
#include <vector>

namespace fw {

class CMemDlgTemplate {
public:
    // A face adds DS_SETFONT to the style, since the system reads the font fields only then.
    void Create(DWORD style, DWORD exStyle, short x, short y, short width, short height,
                const std::wstring& caption = L"", const std::wstring& fontFace = L"", WORD pointSize = 0);
    bool IsValid() const { return !words_.empty(); }
    // Null before Create. The words are DWORD-aligned, as the system requires.
    const DLGTEMPLATE* Template() const {
        return words_.empty() ? nullptr : reinterpret_cast<const DLGTEMPLATE*>(words_.data());
    }
    size_t SizeInBytes() const { return words_.size() * sizeof(DWORD); }

private:
    std::vector<DWORD> words_;
};

}  // namespace fw
