/*
 * Formats in two passes, first measuring the result, then writing it.
 */
#include "skin/format_text.h"

#include <cstdio>
#include <cwchar>

namespace skin {

std::wstring FormatTextV(const wchar_t* format, va_list args) {
    va_list measure;
    // Measuring uses up a va_list, so it gets a copy and args stays fresh for writing.
    va_copy(measure, args);
    int length = _vscwprintf(format, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    _vsnwprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace skin
