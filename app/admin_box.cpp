/*
 * Sets up the drawing pieces for one message box in the order they depend on each other: the
 * library, GDI+, the skin font, the button captions, then the box itself.
 */
#include "app/admin_box.h"

#include <windows.h>

#include "config/installer_config.h"
#include "config/language.h"
#include "framework/gdiplus_flat.h"
#include "framework/run_log.h"
#include "skin/message_box.h"
#include "skin/skin_fonts.h"
#include "system/system_library.h"

namespace app {

void ShowAdminBox(const std::wstring& text) {
    using config::GetString;
    // The help box comes before the start-up loads gdiplus.dll: the skin images need it.
    if (!sys::LoadSystemLibrary(L"gdiplus.dll"))
        fw::LogStep(L"gdiplus.dll cannot be loaded for the box (error %lu)", ::GetLastError());
    // Lives until the function returns, so GDI+ stays started for both the font set-up and the box
    // call.
    fw::GdiplusScope gdiplus;
    skin::SetupSkinFonts(config::PickInterfaceFont(GetString(L"font")));
    skin::MessageBoxCaptions captions;
    captions.caption = GetString(L"title");
    captions.buttons[IDOK] = GetString(L"IDOK");
    skin::SetMessageBoxCaptions(captions);
    skin::ShowSkinMessageBox(nullptr, config::GetInt(L"poplogo"), text, MB_OK, GetString(L"title"));
}

}  // namespace app
