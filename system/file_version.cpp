/*
 * Derives the edition from the bracketed part of a file's product name: "Suite (Home) 5" gives
 * "Home", and "Suite ()" gives an empty edition.
 */
#include "system/file_version.h"

namespace sys {

std::wstring EditionFromProductName(const std::wstring& productName) {
    const size_t open = productName.find(L'(');
    const size_t close = open == std::wstring::npos ? std::wstring::npos : productName.find(L')', open + 1);
    if (close == std::wstring::npos) return L"Professional";
    return productName.substr(open + 1, close - open - 1);
}

std::wstring GetEdition(const std::wstring& path) {
    return EditionFromProductName(GetProductName(path, 128));
}

}  // namespace sys
