#include "app/admin_box.h"

#include <windows.h>

#include "config/installer_config.h"
#include "config/language.h"
#include "framework/gdiplus_flat.h"
#include "skin/message_box.h"
#include "skin/skin_fonts.h"

namespace app {

void ShowAdminBox(const std::wstring& text) {
    using config::GetString;
    fw::GdiplusScope gdiplus;
    skin::SetupSkinFonts(config::PickInterfaceFont(GetString(L"font")));
    skin::MessageBoxCaptions captions;
    captions.caption = GetString(L"title");
    captions.buttons[IDOK] = GetString(L"IDOK");
    skin::SetMessageBoxCaptions(captions);
    skin::ShowSkinMessageBox(nullptr, config::GetInt(L"poplogo"), text, MB_OK, GetString(L"title"));
}

}  // namespace app
