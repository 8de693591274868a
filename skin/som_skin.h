#pragma once
// The process-wide skin set: the ten skin fonts, three solid brushes and the shared skin
// images. Images load on first use, so making the set decodes nothing. User-interface thread
// only; lives until the process ends.
#include <windows.h>

#include <string>

#include "framework/unique_handle.h"
#include "resources/skin_image_ids.h"
#include "skin/som_bitmap.h"
#include "skin/som_bitmap_3part.h"
#include "skin/som_bitmap_9part.h"

namespace skin {

constexpr int kSkinFontCount = 10;

// The ten skin fonts, one face. The values are the numbers of the markup's "font=" tag.
enum class SkinFontId : int {
    kSmall = 1,    // 12 px in the default GUI font's weight: text controls, caption measuring
    kSmallBold,    // 12 px bold
    kRegular,      // 14 px
    kRegularBold,  // 14 px bold
    kMedium,       // 16 px
    kMediumBold,   // 16 px bold
    kLarge,        // 18 px
    kLargeBold,    // 18 px bold
    kTitle,        // 24 px
    kTitleBold,    // 24 px bold
};

class CSomSkin {
public:
    CSomSkin();
    CSomSkin(const CSomSkin&) = delete;
    CSomSkin& operator=(const CSomSkin&) = delete;

    // Built with the current face on first use. Handles change when the fonts are rebuilt;
    // holders must take the new ones.
    HFONT Font(SkinFontId id) { return FontByNumber(static_cast<int>(id)); }
    // By the markup's number 1 to 10; null for other numbers.
    HFONT FontByNumber(int number);
    // Deletes the ten fonts and makes them anew with the face (cut to 31 characters).
    void BuildFonts(const std::wstring& face);
    const std::wstring& FontFace() const { return face_; }

    HBRUSH WhiteBrush() const { return static_cast<HBRUSH>(white_.get()); }
    HBRUSH LightGreyBrush() const { return static_cast<HBRUSH>(lightGrey_.get()); }  // 0xEEEEEE
    HBRUSH SilverBrush() const { return static_cast<HBRUSH>(silver_.get()); }        // 0xE3E4E5

    CSomBitmap9Part dialogBackground{IDB_SKIN_DIALOG_BACKGROUND, 4, 5, 290, 378 - 18};
    CSomBitmap9Part optionsBackground{IDB_SKIN_OPTIONS_BACKGROUND, 2, 4, 30, 60};
    CSomBitmap9Part mainBackground{IDB_SKIN_DIALOG_BACKGROUND, 4, 5, 300, 350};
    // The stretched middle rows start two rows below the head band: scaled to 144 or 192 DPI,
    // the band's edge blends into the rows next to it, which must not be stretched down the body.
    CSomBitmap9Part messageBoxBackground{IDB_SKIN_MESSAGE_BOX_BACKGROUND, 25, 75, 40, 44};
    CSomBitmap9Part shadow{IDB_SKIN_SHADOW, 30, 180, 30, 113};
    CSomBitmap checkBoxStrip{IDB_SKIN_CHECK_BOX, 12};
    CSomBitmapHorizen3Part largeButton{IDB_SKIN_LARGE_BUTTON, 20, 186, 4};
    CSomBitmap expandArrow{IDB_SKIN_EXPAND_ARROW, 4};
    CSomBitmap collapseArrow{IDB_SKIN_COLLAPSE_ARROW, 4};
    CSomBitmap closeButton{IDB_SKIN_CLOSE_BUTTON, 4};
    CSomBitmapHorizen3Part pathField{IDB_SKIN_PATH_FIELD, 5, 370, 4};
    CSomBitmap dropDownArrow{IDB_SKIN_DROP_DOWN_ARROW, 4};
    CSomBitmapHorizen3Part pushButton{IDB_SKIN_PUSH_BUTTON, 5, 40, 4};
    CSomBitmap globeGlyph{IDB_SKIN_GLOBE};
    CSomBitmap informationIcon{IDB_SKIN_INFORMATION};
    CSomBitmap errorIcon{IDB_SKIN_ERROR};
    CSomBitmap warningIcon{IDB_SKIN_WARNING};
    CSomBitmap picture{IDB_SKIN_PICTURE};

private:
    std::wstring face_ = L"Segoe UI";
    bool fontsBuilt_ = false;
    fw::UniqueFont fonts_[kSkinFontCount];
    fw::UniqueGdiObject white_, lightGrey_, silver_;
};

CSomSkin& Skin();

// Shorthands for Skin().Font(id) and Skin().FontByNumber(number).
inline HFONT SkinFont(SkinFontId id) { return Skin().Font(id); }
inline HFONT SkinFontByNumber(int number) { return Skin().FontByNumber(number); }

}  // namespace skin
