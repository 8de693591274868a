#pragma once
// Reader of the program's embedded UTF-16 INI resources (configuration, texts, action script).
//
// The dialect is deliberately small: "[name]" at the very start of a line opens a section,
// "key=value" lines store a pair with nothing trimmed around the "=", every other line is
// ignored (there is no comment syntax). Names are case-sensitive; a later duplicate key wins;
// a section header seen twice merges into one section but is listed twice in SectionNames().
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace config {

using IniSection = std::map<std::wstring, std::wstring>;  // ordered by code unit

class CIniDocument {
public:
    // Resources of this size or more are refused whole.
    static constexpr size_t kMaxResourceBytes = 1000000;

    // Parses resource "FILE"/id of module (null: the program itself), adding to what the
    // document already holds. False when the resource is missing or too large, or when the
    // document has no section header afterwards.
    bool LoadIniResource(UINT id, HMODULE module = nullptr);

    // Parses UTF-16LE bytes (an optional byte-order mark first), as LoadIniResource does.
    bool LoadFromBytes(const void* data, size_t size);

    std::wstring GetValue(const std::wstring& section, const std::wstring& key,
                          const std::wstring& fallback) const;
    // Absent: fallback. Present: leading blanks, optional sign, decimal digits (non-numbers give 0).
    int GetIntValue(const std::wstring& section, const std::wstring& key, int fallback) const;
    // Empties table, then copies the section into it; false (table left empty) when absent.
    bool SelectSection(const std::wstring& section, IniSection& table) const;

    bool HasSection(const std::wstring& section) const { return sections_.count(section) != 0; }
    const std::vector<std::wstring>& SectionNames() const { return sectionNames_; }
    const std::map<std::wstring, IniSection>& Sections() const { return sections_; }

private:
    void ParseText(const wchar_t* text);

    std::vector<std::wstring> sectionNames_;
    std::map<std::wstring, IniSection> sections_;
};

// Reads a decimal integer the way the configuration does: leading blanks, an optional sign,
// then digits up to the first non-digit; anything else gives 0.
int ParseLeadingInt(const std::wstring& text);

}  // namespace config
