/*
 * Splits each UTF-16 unit into low byte, then high byte; "A" becomes 41 00, followed by the
 * terminator 00 00.
 */
#include "traylink/text_utf8.h"

namespace traylink {

std::string Utf16LeBytesWithTerminator(const std::wstring& text) {
    std::string bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (wchar_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    bytes.append(2, '\0');
    return bytes;
}

}  // namespace traylink
