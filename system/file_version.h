#pragma once
// File version queries, and the suite edition a file's product name states.
#include <string>

#include "framework/file_version.h"

namespace sys {

using fw::FormatFileVersion;
using fw::GetFileVersionPair;
using fw::GetFileVersionString;
using fw::GetProductName;

// The text between the first "(" and the next ")" of productName; "Professional" when there
// is no such pair.
std::wstring EditionFromProductName(const std::wstring& productName);

// The edition named by the product name of path's version resource (read into 128 characters);
// "Professional" when the file has no product name.
std::wstring GetEdition(const std::wstring& path);

}  // namespace sys
