#pragma once
// Archive item paths are joined to the extraction folder and later to the engine root, so
// an item may only name something below the folder it is unpacked into.
#include <string>

namespace install {

// The item path with "/" turned into "\", the separator the rest of the installer joins with.
std::wstring NormalizeItemPath(const std::wstring& itemPath);

// False for an empty path, a rooted path ("\x", "\\server\x", "\\?\x"), anything with a
// colon (a drive or an alternate stream), and a component made only of dots and blanks
// ("..", and "." or "..." which Windows folds the same way).
bool IsContainedItemPath(const std::wstring& normalizedPath);

}  // namespace install
