/*
 * Converts UTF-16 text to UTF-8 in two passes, one to measure and one to fill; empty text or a
 * failed measurement gives an empty string.
 */
#include "framework/utf8.h"

#include <windows.h>

namespace fw {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], size, nullptr, nullptr);
    return out;
}

}  // namespace fw
