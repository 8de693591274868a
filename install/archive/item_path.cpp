/*
 * Converts archive item paths to backslashes and checks, purely on the text, that they stay below
 * their folder. The check splits only at backslashes, so normalize first.
 */
#include "install/archive/item_path.h"

namespace install {
namespace {

bool IsDotsAndBlanksOnly(const std::wstring& component) {
    return component.find_first_not_of(L". ") == std::wstring::npos;
}

}  // namespace

std::wstring NormalizeItemPath(const std::wstring& itemPath) {
    std::wstring path = itemPath;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

bool IsContainedItemPath(const std::wstring& path) {
    if (path.empty() || path[0] == L'\\' || path.find(L':') != std::wstring::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(L'\\', start);
        const std::wstring component =
            path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // Empty components, as in "a\\b" or a trailing backslash, pass; "a\..\b" is refused at its
        // second component.
        if (!component.empty() && IsDotsAndBlanksOnly(component)) return false;
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

}  // namespace install
