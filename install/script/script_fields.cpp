/*
 * Splits action-script values into fields and compares them without case.
 */
#include "install/script/script_fields.h"

#include <windows.h>

#include <shlwapi.h>

namespace install {

std::vector<std::wstring> SplitFields(const std::wstring& value) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (size_t bar = value.find(L'|'); bar != std::wstring::npos; bar = value.find(L'|', start)) {
        std::wstring field = value.substr(start, bar - start);
        size_t end = field.find_last_not_of(L" \t\r\n");
        // A field of nothing but blanks becomes empty yet keeps its position: "a | |b " gives "a",
        // "" and "b ".
        field.resize(end == std::wstring::npos ? 0 : end + 1);
        fields.push_back(field);
        start = bar + 1;
    }
    // A value ending in a separator gets no extra empty field.
    if (start < value.size()) fields.push_back(value.substr(start));
    return fields;
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b) { return ::StrCmpIW(a.c_str(), b) == 0; }

}  // namespace install
