/*
 * Tests the names of a font list in order through GDI's font enumeration and falls back to
 * "System"; two thin functions pass a face to the skin object and read it back.
 */
#include "skin/skin_fonts.h"

#include <windows.h>

#include "framework/unique_handle.h"
#include "skin/som_skin.h"

namespace skin {
namespace {

struct EnumState {
    bool found = false;
    bool first = true;
};

int CALLBACK OnFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* state = reinterpret_cast<EnumState*>(param);
    if (lstrcmpW(font->lfFaceName, L"System") == 0) return 0;  // the enumeration's stand-in for "none"
    // Only the first callback can set found: a first face of "System" stops the enumeration with
    // found still false.
    if (state->first) state->found = true;
    state->first = false;
    return 1;
}

bool IsFaceInstalled(const std::wstring& face) {
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    query.lfPitchAndFamily = DEFAULT_PITCH;
    lstrcpynW(query.lfFaceName, face.c_str(), LF_FACESIZE);
    fw::ScopedWindowDc screen(nullptr);
    EnumState state;
    ::EnumFontFamiliesExW(screen.get(), &query, OnFontFamily, reinterpret_cast<LPARAM>(&state), 0);
    return state.found;
}

}  // namespace

std::wstring ChooseInstalledFace(const std::wstring& faceList) {
    size_t start = 0;
    // The <= admits start == size after a trailing comma: "A," gives a last, empty item, which is
    // skipped.
    while (start <= faceList.size()) {
        size_t end = faceList.find(L',', start);
        std::wstring item =
            faceList.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // LF_FACESIZE is 32 with the terminator; a longer name would be cut in the query and could
        // match another face. Spaces are not trimmed.
        if (!item.empty() && item.size() <= 31 && IsFaceInstalled(item)) return item;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return L"System";
}

void SetupSkinFonts(const std::wstring& face) { Skin().BuildFonts(face); }

const std::wstring& SkinFontFace() { return Skin().FontFace(); }

}  // namespace skin
