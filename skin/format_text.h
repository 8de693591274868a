#pragma once
// printf-style formatting into a string with the C runtime's wide rules (%s takes a wide
// string), as the language texts expect.
#include <cstdarg>
#include <string>

namespace skin {

std::wstring FormatTextV(const wchar_t* format, va_list args);

}  // namespace skin
