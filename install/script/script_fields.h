#pragma once
#include <string>
#include <vector>

namespace install {

// Cuts an action-script value at every "|". Fields before a separator lose trailing blanks,
// tabs and line breaks and stay even when empty; the text after the last separator is kept
// unchanged, and only when it is not empty.
std::vector<std::wstring> SplitFields(const std::wstring& value);

bool EqualsNoCase(const std::wstring& a, const wchar_t* b);

}  // namespace install
