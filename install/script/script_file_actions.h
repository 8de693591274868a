#pragma once
// The action script's file entries ("file" section) and the deletions they use.
#include <string>
#include <vector>

namespace install {

// verb ("delfile" or "deldir"), folder (a per-user shell folder name or a folder macro),
// relative path. A per-user folder is resolved for every user profile. A relative path that
// leaves its folder (rooted, with a drive, or with a ".." component) skips the entry with a
// log line. Failures are silent.
void RunFileEntry(const std::vector<std::wstring>& fields);

// Deletes a file or an empty directory, clearing read-only and similar attributes when the
// first attempt fails. What still fails stays.
bool DeleteOneEntry(const std::wstring& path);

// Deletes a directory with everything below it, depth first. Refuses an empty path or one of
// 260 characters or more. Links inside are removed, never followed.
bool DeleteDirectoryTree(const std::wstring& path);

}  // namespace install
