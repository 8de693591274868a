/*
 * Turns a command line into a map of switches in one pass and answers lookups from that map.
 * Arguments without a leading slash, normally including the program path, are dropped.
 */
#include "app/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <cwctype>

#include "framework/unique_handle.h"

namespace app {
namespace {

std::wstring StripQuotes(std::wstring value) {
    size_t first = value.find_first_not_of(L'"');
    if (first == std::wstring::npos) return {};
    size_t last = value.find_last_not_of(L'"');
    return value.substr(first, last - first + 1);
}

// ASCII letters are mapped by hand so that they do not depend on the C locale; towlower, which
// does, sees only characters above 0x7f.
std::wstring LowerKey(std::wstring key) {
    for (wchar_t& c : key) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        else if (c > 0x7f)
            c = static_cast<wchar_t>(towlower(c));
    }
    return key;
}

}  // namespace

bool CCommandLine::Parse(const wchar_t* text, wchar_t separator) {
    if (!text) text = ::GetCommandLineW();
    if (!text) return false;
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(text, &count);
    if (!args) return false;
    fw::UniqueLocal owner(reinterpret_cast<HLOCAL>(args));

    for (int i = 0; i < count; ++i) {
        std::wstring arg = args[i];
        if (arg.empty() || arg[0] != L'/') continue;
        arg.erase(0, 1);
        // Only the first separator splits: with ':' the argument "src:C:\pkg" gives key "src" and
        // value "C:\pkg", drive colon included.
        size_t split = arg.find(separator);
        std::wstring key = split == std::wstring::npos ? arg : arg.substr(0, split);
        std::wstring value = split == std::wstring::npos ? std::wstring() : arg.substr(split + 1);
        switches_[LowerKey(key)] = StripQuotes(value);
    }
    return true;
}

bool CCommandLine::Lookup(const wchar_t* key, std::wstring& value) const {
    if (!key) return false;
    auto it = switches_.find(key);
    if (it == switches_.end()) return false;
    value = it->second;
    return true;
}

}  // namespace app
