/*
 * Turns values into query-ready text and puts them into page formats; values are escaped first,
 * then filled in, since the filling step escapes nothing.
 */
#include "report/url_text.h"

#include <windows.h>

#include <string>

#include "framework/utf8.h"

namespace report {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

// Works byte by byte on the UTF-8 form, so one character can give several escapes: a space becomes
// "%20" and U+00E9 becomes "%C3%A9".
std::wstring EscapeQueryValue(const std::wstring& value) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : fw::ToUtf8(value)) {
        if (IsUnreserved(c)) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// Inserted values are not scanned again, so the "%" signs of escaped text survive. Surplus values
// are dropped.
std::wstring FillUrlFormat(const std::wstring& format, std::initializer_list<std::wstring> values) {
    std::wstring out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        wchar_t c = format[i];
        // A "%" at the very end sees a null here and is copied as it stands.
        wchar_t kind = i + 1 < format.size() ? format[i + 1] : L'\0';
        if (c == L'%' && (kind == L's' || kind == L'd')) {
            if (next != values.end()) out += *next++;
            ++i;
        } else if (c == L'%' && kind == L'%') {
            out += L'%';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace report
