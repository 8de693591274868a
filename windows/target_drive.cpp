/*
 * Gathers the drive class and free bytes from the system in one function and leaves the verdict to
 * another that makes no system calls.
 */
#include "windows/target_drive.h"

#include "config/folder_checks.h"

namespace windows {

int DecideTargetDrive(config::DriveClass driveClass, bool freeSpaceKnown, ULONGLONG freeBytes) {
    if (driveClass != config::kDriveLocalDisk) return kTargetDriveUnsuitable;
    if (freeSpaceKnown && freeBytes <= config::kMinimumFreeBytes) return kTargetDriveLowSpace;
    return kTargetDriveOk;
}

int CheckTargetDriveOf(const std::wstring& folder) {
    const wchar_t letter = folder.empty() ? L'\0' : folder[0];
    const config::DriveClass driveClass = config::GetDriveClass(letter);
    // The zero is never compared, because the class test returns first.
    if (driveClass != config::kDriveLocalDisk) return DecideTargetDrive(driveClass, false, 0);
    const wchar_t root[] = {letter, L':', L'\\', 0};
    ULARGE_INTEGER freeToCaller = {};
    // Per-user quotas can make this figure smaller than the disk's total free space.
    const bool known = ::GetDiskFreeSpaceExW(root, &freeToCaller, nullptr, nullptr) != FALSE;
    return DecideTargetDrive(driveClass, known, freeToCaller.QuadPart);
}

}  // namespace windows
