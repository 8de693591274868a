#pragma once
// The demo suite's journal: every stand-in appends one UTF-8 line per event to journal.log in
// the suite folder, "component event key=value ...", so tests can see what the installer made
// the suite do. A value that is empty or holds a blank, a quote or a backslash is written in
// double quotes with backslash escapes for '"' and '\'.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace suite {

using JournalFields = std::vector<std::pair<std::wstring, std::wstring>>;

// The suite folder: the folder of module (null: the program), folderDepth levels up (0 for a
// file in the suite folder itself, 1 for one in "safemon").
std::wstring SuiteFolderOf(HMODULE module, int folderDepth);

// Appends one line in a single write under a mutex that every stand-in shares, so entries of
// concurrent processes never tear or interleave.
void JournalEvent(const std::wstring& suiteFolder, const wchar_t* component, const wchar_t* event,
                  const JournalFields& fields = {});

std::wstring Number(unsigned long value);

}  // namespace suite
