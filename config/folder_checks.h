#pragma once
// Whether a folder can take the installer's files: the write test, the drive class and the
// combined check with its result codes (the worker's and the silent run's codes).
#include <windows.h>

#include <string>

#include "config/result_codes.h"

namespace config {

// Bytes free at or below which a drive counts as full.
constexpr ULONGLONG kMinimumFreeBytes = 300000000;

// Creates the folder with its missing parents if needed, then writes a two-byte probe file
// into it and deletes it. False when the folder cannot be made or the probe not written (a
// probe that was created but not written is left behind).
bool IsWritableFolder(const std::wstring& folder);

// What GetDriveClass tells apart; only a local disk takes the installer's files.
enum DriveClass : int {
    kDriveLocalDisk = 1,  // fixed, not on USB or IEEE 1394 (or its bus cannot be asked); also unknown
    kDriveRemovable = 2,  // removable, or a fixed disk on USB or IEEE 1394
    kDriveNetwork = 3,
    kDriveCdRom = 4,
    kDriveRamDisk = 5,
};

// The class of the drive; letters outside A-Z count as a local disk, lower-case letters as
// upper-case.
DriveClass GetDriveClass(wchar_t driveLetter);

// The decision alone: a drive type of GetDriveTypeW and, for fixed disks, whether the bus
// query answered USB or IEEE 1394.
DriveClass DriveClassFor(UINT driveType, bool attachedByUsbOr1394);

// Whether the bus of "\\.\X:" is USB or IEEE 1394; false when the device cannot be asked.
bool IsDriveOnUsbOr1394(wchar_t driveLetter);

// kResultOk when path can take the work folder (it is created), else the first failing code:
// kResultBadFolderPath, kResultNotLocalDisk, kResultLowDiskSpace, kResultCannotPrepare (the
// folder cannot be created or written to).
ResultCode CheckFolderUsable(const wchar_t* path);
inline ResultCode CheckFolderUsable(const std::wstring& path) { return CheckFolderUsable(path.c_str()); }

}  // namespace config
