#pragma once
#include <string>

namespace sys {

// Opens a web address in the user's browser.
void OpenUrl(const std::wstring& url);

}  // namespace sys
