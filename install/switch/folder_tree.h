#pragma once
// Creating and removing folder trees, and the folder of a path.
#include <string>

namespace install {

// The folder that holds path ("C:\\a\\b.dat" gives "C:\\a"); empty when path names no folder.
std::wstring FolderOf(const std::wstring& path);

// folder without its trailing "\" characters; a drive root ("C:\\") keeps its one.
std::wstring WithoutTrailingSlash(std::wstring folder);

// Creates path and every missing parent. One trailing "\" is ignored (not on a drive root).
// True when path is a folder afterwards; false when a level is a file or cannot be made.
bool CreateComplexDir(const std::wstring& path);

// Deletes the folder tree depth first, clearing attributes of anything that refuses. With
// deferUndeletable, whatever still cannot be deleted is scheduled for deletion at the next
// restart. True when the whole tree is gone now.
bool DeleteFolderTree(const std::wstring& folder, bool deferUndeletable);

// Touches nothing now: schedules every file and folder of the tree, contents before their
// folder, for deletion at the next restart. True when each one was scheduled.
bool ScheduleFolderTreeDeletion(const std::wstring& folder);

}  // namespace install
