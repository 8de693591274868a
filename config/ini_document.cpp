/*
 * Turns a block of UTF-16 INI text into a map of sections, each a map of keys to values. A
 * resource or byte block is copied into a zero-terminated buffer, split into lines and parsed line
 * by line. Results accumulate in the document, so a second load merges into the first, while the
 * lookups afterwards only read. Numbers are kept as text and converted at each GetIntValue call.
 */
#include "config/ini_document.h"

#include <cstring>
#include <cwctype>
#include <memory>

namespace config {
namespace {

std::vector<std::wstring> SplitLines(const wchar_t* text) {
    std::vector<std::wstring> lines;
    const wchar_t* start = text;
    // Cuts trailing blanks along with the carriage return of a CRLF ending, so a value loses its
    // trailing blanks too. Empty lines stay in the list as empty strings.
    auto add = [&lines](const wchar_t* begin, const wchar_t* end) {
        while (end > begin && (end[-1] == L' ' || end[-1] == L'\t' || end[-1] == L'\r' || end[-1] == L'\n'))
            --end;
        lines.emplace_back(begin, end);
    };
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == L'\n') {
            add(start, p);
            start = p + 1;
        }
    }
    if (*start) add(start, start + wcslen(start));  // a last line without line feed counts if not empty
    return lines;
}

}  // namespace

int ParseLeadingInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The cap is one above the largest int so that the smallest int stays reachable:
        // "-99999999999" gives -2147483648, while "99999999999" is cut to 2147483647 after the
        // loop.
        if (value > 0x80000000LL) value = 0x80000000LL;  // saturate instead of overflowing
    }
    if (negative) value = -value;
    if (value > 0x7fffffffLL) value = 0x7fffffffLL;
    return static_cast<int>(value);
}

bool CIniDocument::LoadIniResource(UINT id, HMODULE module) {
    if (!module) module = ::GetModuleHandleW(nullptr);
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"FILE");
    if (!info) return false;
    DWORD size = ::SizeofResource(module, info);
    HGLOBAL handle = ::LoadResource(module, info);
    const void* data = handle ? ::LockResource(handle) : nullptr;
    if (!data) return false;
    return LoadFromBytes(data, size);
}

bool CIniDocument::LoadFromBytes(const void* data, size_t size) {
    if (size + 1 > kMaxResourceBytes) return false;
    // Zeroed tail terminates the text whatever the resource holds.
    std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[size + 1]());
    if (!text) return false;
    // The size counts bytes but the buffer counts characters, so 10 bytes fill 5 of 11 characters
    // and the other 6 stay zero.
    std::memcpy(text.get(), data, size);
    const wchar_t* start = text.get();
    if (*start == 0xFEFF) ++start;
    ParseText(start);
    return !sectionNames_.empty();
}

void CIniDocument::ParseText(const wchar_t* text) {
    // Starts empty on each call, so pairs ahead of the first header land in section "", which this
    // adds to sections_ but not to sectionNames_.
    std::wstring current;
    for (const std::wstring& line : SplitLines(text)) {
        size_t close = line.find(L']');
        if (!line.empty() && line[0] == L'[' && close != std::wstring::npos) {
            current = line.substr(1, close - 1);
            sectionNames_.push_back(current);
            // Creates the section even when no pair follows, so HasSection finds it.
            sections_[current];
            continue;
        }
        // The first "=" splits the line, so "a=b=c" stores "b=c" under "a".
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        sections_[current][line.substr(0, equals)] = line.substr(equals + 1);
    }
}

std::wstring CIniDocument::GetValue(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& fallback) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return fallback;
    auto k = s->second.find(key);
    // A key present with an empty value gives the empty text, not fallback.
    return k == s->second.end() ? fallback : k->second;
}

int CIniDocument::GetIntValue(const std::wstring& section, const std::wstring& key, int fallback) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return fallback;
    auto k = s->second.find(key);
    return k == s->second.end() ? fallback : ParseLeadingInt(k->second);
}

bool CIniDocument::SelectSection(const std::wstring& section, IniSection& table) const {
    table.clear();
    auto s = sections_.find(section);
    if (s == sections_.end()) return false;
    table = s->second;
    return true;
}

}  // namespace config
