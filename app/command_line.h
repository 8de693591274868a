#pragma once
// The program's switches: "/key" or "/key:value" arguments, keys stored lower-cased.
#include <map>
#include <string>

namespace app {

class CCommandLine {
public:
    // Splits text (null: the process command line) with the system's argument rules and
    // stores each "/" argument; a later duplicate key wins. False when nothing could be split.
    bool Parse(const wchar_t* text, wchar_t separator);

    // True and value copied out when key (lower case) is present; value untouched otherwise.
    bool Lookup(const wchar_t* key, std::wstring& value) const;

    bool Empty() const { return switches_.empty(); }
    size_t Size() const { return switches_.size(); }

private:
    std::map<std::wstring, std::wstring> switches_;
};

}  // namespace app
