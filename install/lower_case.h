#pragma once
// Lower-casing for comparisons of paths and names without regard to case.
#include <algorithm>
#include <cwctype>
#include <string>

namespace install {

inline std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

}  // namespace install
