#pragma once
// Whether a folder can take the installer's files.
#include <string>

namespace config {

// Creates the folder if needed and writes a probe file into it.
bool IsWritableFolder(const std::wstring& folder);

// 1 local fixed disk (not USB/IEEE 1394), 2 removable, ... by the drive type of "X:\".
int GetDriveClass(wchar_t driveLetter);

// 0 when path can take the work folder, else 101, 108, 111 or 112.
int CheckFolderUsable(const std::wstring& path);

}  // namespace config
