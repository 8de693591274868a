#pragma once
// The action script's file entries ("file" section) and the deletion of one entry.
#include <string>
#include <vector>

namespace install {

// verb ("delfile" or "deldir"), folder (a per-user shell folder name or a folder macro),
// relative path. A per-user folder is resolved for every user profile. A relative path that
// leaves its folder (rooted, with a drive, or with a ".." component) skips the entry with a
// log line. "deldir" deletes the tree as install/switch/folder_tree.h does, deferring
// nothing. Failures are silent.
void RunFileEntry(const std::vector<std::wstring>& fields);

// Deletes a file or an empty directory, clearing read-only and similar attributes when the
// first attempt fails. What still fails stays.
bool DeleteOneEntry(const std::wstring& path);

}  // namespace install
