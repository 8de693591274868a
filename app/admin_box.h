#pragma once
// The one skinned OK box that the administrator modes show (the verdict of /verify, the
// switch list of /?). Entry thread; starts and stops GDI+ itself.
#include <string>

namespace app {

// Sets up the language's skin font and the OK caption, then shows text with caption "title".
void ShowAdminBox(const std::wstring& text);

}  // namespace app
