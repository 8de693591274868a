#pragma once
// Whether the drive of the installation's target folder can take the files: the check the
// options panel runs before anything is written.
#include <windows.h>

#include <string>

#include "config/folder_checks.h"

namespace windows {

enum TargetDriveState : int {
    kTargetDriveOk = 0,
    kTargetDriveLowSpace = 1,    // 300,000,000 bytes or less free for the caller
    kTargetDriveUnsuitable = 2,  // not a local fixed disk (removable, USB, network, ...)
};

// The decision alone: the drive class (config::GetDriveClass) and, when the free-space query
// answered, the bytes free to the caller. A failed query passes.
int DecideTargetDrive(config::DriveClass driveClass, bool freeSpaceKnown, ULONGLONG freeBytes);

// The decision for the drive of folder's first character, asked of the system.
int CheckTargetDriveOf(const std::wstring& folder);

}  // namespace windows
