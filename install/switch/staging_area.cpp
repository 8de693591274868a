/*
 * Derives the engine and staging paths, measures free space, moves named staging entries aside and
 * tells by a held lock file whether a run is using the folder. The path functions work on strings
 * alone and create nothing; an empty StagingArea is the failure result of StagingAreaFor, to be
 * checked before its paths are used.
 */
#include "install/switch/staging_area.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>

#include "framework/run_log.h"

namespace install {
namespace {

constexpr wchar_t kStagingFolderName[] = L"Tarvo_installer_staging";
constexpr uint64_t kRoomMargin = 16u << 20;

// Keeps "C:\" whole, since "C:" would mean the drive's current folder.
std::wstring WithoutTrailingSlash(std::wstring folder) {
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// The root of path's drive ("C:\\"), for the free-space query; empty for other paths.
std::wstring DriveRoot(const std::wstring& path) {
    // A network path such as "\\server\share" gives empty here, which becomes 0 free bytes and so
    // no room in VolumeHasRoomFor.
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return {};
    return path.substr(0, 3);
}

}  // namespace

std::wstring EngineRootOf(const std::wstring& suiteFolder) {
    return WithoutTrailingSlash(suiteFolder) + L"\\deepscan\\SDEng";
}

StagingArea StagingAreaFor(const std::wstring& engineRoot) {
    StagingArea area;
    const std::wstring root = WithoutTrailingSlash(engineRoot);
    const size_t slash = root.find_last_of(L'\\');
    if (root.empty() || slash == std::wstring::npos) return area;
    // Cut after the last backslash: "C:\S\deepscan\SDEng" gives
    // "C:\S\deepscan\Tarvo_installer_staging\".
    const std::wstring staging = root.substr(0, slash + 1) + kStagingFolderName + L"\\";
    // Room for "outgoing\" and the longest item path an engine folder holds.
    if (staging.size() + 9 >= MAX_PATH) return area;
    area.engineRoot = root;
    area.root = staging;
    return area;
}

uint64_t FreeBytesOnVolumeOf(const std::wstring& folder) {
    const std::wstring existing = DriveRoot(folder);
    ULARGE_INTEGER freeToCaller = {};
    if (existing.empty() || !::GetDiskFreeSpaceExW(existing.c_str(), &freeToCaller, nullptr, nullptr))
        return 0;
    return freeToCaller.QuadPart;
}

bool VolumeHasRoomFor(const std::wstring& folder, uint64_t bytes) {
    return FreeBytesOnVolumeOf(folder) > bytes + kRoomMargin;
}

bool SetAsideStagingState(const StagingArea& area, const std::vector<std::wstring>& names,
                          const wchar_t* why) {
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    wchar_t stamp[40];
    std::swprintf(stamp, 40, L"set-aside-%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    std::wstring folder = area.Folder(stamp);
    // A second call within the same second gets "-2", and so on up to "-99"; if that exists too,
    // CreateDirectoryW fails and nothing is moved.
    for (unsigned n = 2; ::PathFileExistsW(folder.c_str()) && n < 100; ++n)
        folder = area.Folder(stamp) + L"-" + std::to_wstring(n);
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
        fw::LogStep(L"%ls; cannot set it aside in %ls (error %lu)", why, folder.c_str(), ::GetLastError());
        return false;
    }
    // One failed move does not stop the rest, and a missing name is no failure.
    bool moved = true;
    for (const std::wstring& name : names) {
        const std::wstring from = area.Folder(name);
        if (!::PathFileExistsW(from.c_str())) continue;
        if (!::MoveFileExW(from.c_str(), (folder + L"\\" + name).c_str(), MOVEFILE_WRITE_THROUGH)) {
            fw::LogStep(L"cannot set %ls aside (error %lu)", from.c_str(), ::GetLastError());
            moved = false;
        }
    }
    fw::LogStep(L"%ls: set aside in %ls", why, folder.c_str());
    return moved;
}

// The open handle is the lock, not the file: it ends with the process, even in a crash, while the
// file stays. A second call meanwhile fails to open it.
fw::UniqueFile HoldRunLock(const std::wstring& path) {
    return fw::UniqueFile(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool IsHeldByAnotherRun(const std::wstring& path) {
    if (!::PathFileExistsW(path.c_str())) return false;
    // The holder shares neither writing nor deletion.
    fw::UniqueFile probe(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The probe shares everything, so a sharing violation comes from what another handle refuses
    // to share; other errors count as not held. This process's own lock also answers true, so ask
    // before HoldRunLock.
    return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace install
