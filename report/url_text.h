#pragma once
// Building report addresses: values escaped for a query, and the page formats filled in.
#include <initializer_list>
#include <string>

namespace report {

// Percent-encodes the UTF-8 bytes of value, keeping only the unreserved characters
// (A-Z a-z 0-9 - . _ ~), so a value can never end the parameter or add one of its own.
std::wstring EscapeQueryValue(const std::wstring& value);

// Replaces each "%s" and "%d" of format, in order, with the next of values as given (callers
// pass escaped text and decimal numbers); "%%" gives "%", other text is copied as it stands,
// and a placeholder without a value becomes empty.
std::wstring FillUrlFormat(const std::wstring& format, std::initializer_list<std::wstring> values);

}  // namespace report
