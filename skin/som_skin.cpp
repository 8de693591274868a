/*
 * Creates the three brushes at once but the fonts only when one is first asked for, all sharing
 * one face and starting from the default GUI font.
 */
#include "skin/som_skin.h"

#include "skin/dpi_scale.h"

namespace skin {
namespace {

struct FontSpec {
    int height;  // character height in pixels
    int weight;  // 0: the weight of the default GUI font
};
constexpr FontSpec kFontTable[kSkinFontCount] = {
    {12, 0},       {12, FW_BOLD},   {14, FW_NORMAL}, {14, FW_BOLD},   {16, FW_NORMAL},
    {16, FW_BOLD}, {18, FW_NORMAL}, {18, FW_BOLD},   {24, FW_NORMAL}, {24, FW_BOLD},
};

}  // namespace

// The silver value is a raw COLORREF, laid out as 0x00BBGGRR, so its red is 0xE5 and its blue
// 0xE3.
CSomSkin::CSomSkin()
    : white_(::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF))),
      lightGrey_(::CreateSolidBrush(RGB(0xEE, 0xEE, 0xEE))),
      silver_(::CreateSolidBrush(0xE3E4E5)) {}

HFONT CSomSkin::FontByNumber(int number) {
    if (number < 1 || number > kSkinFontCount) return nullptr;
    if (!fontsBuilt_) BuildFonts(face_);
    // Numbers start at 1, so 10 reads fonts_[9].
    return fonts_[number - 1].get();
}

void CSomSkin::BuildFonts(const std::wstring& face) {
    for (auto& font : fonts_) font.reset();
    // substr copies before the assignment, so FontByNumber can pass face_ itself.
    face_ = face.substr(0, LF_FACESIZE - 1);

    LOGFONTW base = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(base), &base);
    int guiWeight = base.lfWeight;
    base.lfWidth = 0;
    base.lfEscapement = base.lfOrientation = 0;
    base.lfItalic = base.lfUnderline = base.lfStrikeOut = FALSE;
    base.lfCharSet = DEFAULT_CHARSET;
    base.lfOutPrecision = OUT_DEFAULT_PRECIS;
    base.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    base.lfQuality = DEFAULT_QUALITY;
    base.lfPitchAndFamily = DEFAULT_PITCH;
    lstrcpynW(base.lfFaceName, face_.c_str(), LF_FACESIZE);

    for (int i = 0; i < kSkinFontCount; ++i) {
        LOGFONTW font = base;
        // A negative height asks for the character height; a positive one would mean the cell
        // height, which includes internal leading.
        font.lfHeight = -Scale(kFontTable[i].height);
        font.lfWeight = kFontTable[i].weight ? kFontTable[i].weight : guiWeight;
        fonts_[i].reset(::CreateFontIndirectW(&font));
    }
    fontsBuilt_ = true;
}

CSomSkin& Skin() {
    static CSomSkin skin;
    return skin;
}

}  // namespace skin
