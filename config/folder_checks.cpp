/*
 * Decides whether a folder can hold the installer's files by trying it out: the folder is created
 * and written to, and its drive is queried. CheckFolderUsable ties this together, going from path
 * length to drive class, free space and finally the write test. GetDriveClass starts from
 * GetDriveTypeW and adds a bus query for fixed disks, because USB disks can report themselves as
 * fixed. No state is kept between calls.
 */
#include "config/folder_checks.h"

#include <shlobj.h>
#include <winioctl.h>

#include <cwchar>

#include "framework/unique_handle.h"

namespace config {
namespace {

constexpr DWORD kBusQueryBufferBytes = 551;
constexpr BYTE kBusTypeUsb = 7;
constexpr BYTE kBusType1394 = 4;

bool IsDirectory(const wchar_t* path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// SHCreateDirectory wants a full path; its result is not looked at, the folder is.
void CreateWithParents(const wchar_t* folder) { ::SHCreateDirectory(nullptr, folder); }

}  // namespace

bool IsWritableFolder(const std::wstring& folder) {
    if (!IsDirectory(folder.c_str())) CreateWithParents(folder.c_str());
    if (!IsDirectory(folder.c_str())) return false;

    wchar_t name[64];
    // The longest name has 30 characters, well inside the buffer: a tick count of 3000000000
    // becomes -1294967296, which is still valid in a file name.
    _snwprintf(name, 64, L"writeable_test_%d.dat", static_cast<int>(::GetTickCount()));
    name[63] = L'\0';
    std::wstring probe = folder;
    if (!probe.empty() && probe.back() != L'\\') probe += L'\\';
    probe += name;

    fw::UniqueFile file(::CreateFileW(probe.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const BYTE bytes[2] = {0xFF, 0xFF};
    DWORD written = 0;
    const bool wrote =
        ::WriteFile(file.get(), bytes, sizeof(bytes), &written, nullptr) && written == sizeof(bytes);
    // Closed before the delete, because Windows keeps a deleted file's name until its last handle
    // is closed.
    file.reset();
    if (!wrote) return false;
    ::DeleteFileW(probe.c_str());
    return true;
}

// A fixed disk on USB comes out as kDriveRemovable, so CheckFolderUsable refuses it with
// kResultNotLocalDisk.
DriveClass DriveClassFor(UINT driveType, bool attachedByUsbOr1394) {
    switch (driveType) {
        case DRIVE_REMOVABLE:
            return kDriveRemovable;
        case DRIVE_FIXED:
            return attachedByUsbOr1394 ? kDriveRemovable : kDriveLocalDisk;
        case DRIVE_REMOTE:
            return kDriveNetwork;
        case DRIVE_CDROM:
            return kDriveCdRom;
        case DRIVE_RAMDISK:
            return kDriveRamDisk;
        default:
            return kDriveLocalDisk;  // DRIVE_UNKNOWN, DRIVE_NO_ROOT_DIR
    }
}

bool IsDriveOnUsbOr1394(wchar_t letter) {
    wchar_t device[] = L"\\\\.\\X:";
    device[4] = letter;
    fw::UniqueFile drive(::CreateFileW(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    // Opening a volume for reading normally needs administrator rights; without them a USB disk is
    // classed as local.
    if (!drive) return false;
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    BYTE buffer[kBusQueryBufferBytes] = {};
    DWORD returned = 0;
    // 12 bytes: the property id, the query type and one byte of parameters, padded.
    if (!::DeviceIoControl(drive.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, 12, buffer, sizeof(buffer),
                           &returned, nullptr) ||
        returned < offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof(STORAGE_BUS_TYPE))
        return false;
    // Reached only when the reply was long enough to contain BusType, so a zero left in the buffer
    // is not mistaken for an answer.
    const auto bus = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer)->BusType;
    return bus == kBusTypeUsb || bus == kBusType1394;
}

DriveClass GetDriveClass(wchar_t letter) {
    if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
    if (letter < L'A' || letter > L'Z') return kDriveLocalDisk;
    wchar_t root[] = L"X:\\";
    root[0] = letter;
    const UINT type = ::GetDriveTypeW(root);
    // The device is opened only for fixed disks, as the bus changes nothing for the other types.
    return DriveClassFor(type, type == DRIVE_FIXED && IsDriveOnUsbOr1394(letter));
}

ResultCode CheckFolderUsable(const wchar_t* path) {
    const size_t length = path ? wcslen(path) : 0;
    // "C:\" has 3 characters and is refused, so a drive root never qualifies and "C:\A" is the
    // shortest accepted form; 259 is MAX_PATH less the terminator.
    if (!path || length < 4 || length > 259) return kResultBadFolderPath;
    if (GetDriveClass(path[0]) != kDriveLocalDisk) return kResultNotLocalDisk;

    wchar_t root[] = L"X:\\";
    root[0] = path[0];
    ULARGE_INTEGER freeToCaller = {};
    if (::GetDiskFreeSpaceExW(root, &freeToCaller, nullptr, nullptr) &&
        freeToCaller.QuadPart <= kMinimumFreeBytes)
        return kResultLowDiskSpace;

    // Creation waits until the drive and space checks have passed, so a path refused by them gets
    // no new folder.
    CreateWithParents(path);
    return IsDirectory(path) && IsWritableFolder(path) ? kResultOk : kResultCannotPrepare;
}

}  // namespace config
