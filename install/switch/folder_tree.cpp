/*
 * Creates folder chains and takes folder trees down. Creation climbs recursively to the nearest
 * parent that exists and makes the missing levels on the way back. Deletion and scheduling share
 * one walker, VisitFolderTree, and differ only in the visitor they hand to it. The walker visits
 * contents before their folder, because a folder can be removed only when it is empty, and restart
 * operations run in the order they were registered. One item that fails does not stop the walk; it
 * only turns the result to false.
 */
#include "install/switch/folder_tree.h"

#include <windows.h>

#include "framework/run_log.h"
#include "framework/unique_handle.h"

namespace install {
namespace {

// Matches "C:\" but neither "C:" nor "C:\a".
bool IsDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && path[2] == L'\\'; }

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteWithRetry(const std::wstring& path, bool folder, bool defer) {
    auto remove = [&] { return folder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str()); };
    // A read-only file refuses the first try, so the attributes are cleared before the second.
    if (remove()) return true;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (remove()) return true;
    if (defer) {
        ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        fw::LogStep(L"cannot delete %ls (error %lu): deleted at the next restart", path.c_str(),
                    ::GetLastError());
    }
    // Also false for an item that was scheduled, as it is still there now.
    return false;
}

}  // namespace

bool CreateComplexDir(const std::wstring& input) {
    std::wstring path = input;
    if (path.size() > 1 && path.back() == L'\\' && !IsDriveRoot(path)) path.pop_back();
    if (path.empty()) return false;
    if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    // ERROR_ALREADY_EXISTS is reported for a file of that name too, so the folder test decides. It
    // also accepts an existing folder for which the system gave another error.
    if (error == ERROR_ALREADY_EXISTS || IsFolder(path)) return IsFolder(path);
    // Only a missing parent is worth climbing for; after any other error, making parents would not
    // help.
    if (error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND) return false;
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0) return false;
    std::wstring parent = path.substr(0, slash);
    // "C:" alone means the current folder of that drive, so the parent of "C:\a" needs its "\"
    // back.
    if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
    // With only "C:\a" there, "C:\a\b\c" fails at first, this call makes "C:\a\b", and the line
    // below then makes "c".
    if (!CreateComplexDir(parent)) return false;
    // The folder test covers a folder that someone else made in the meantime.
    return ::CreateDirectoryW(path.c_str(), nullptr) || IsFolder(path);
}

namespace {

// Calls visit(path, isFolder) for everything in the tree, depth first, each folder after its
// contents and the folder itself last. True when every visit returned true (also for a folder
// that does not exist).
template <typename Visit>
bool VisitFolderTree(const std::wstring& input, const Visit& visit) {
    const std::wstring folder = WithoutTrailingSlash(input);
    if (!IsFolder(folder)) return true;

    bool complete = true;
    WIN32_FIND_DATAW found;
    fw::UniqueFind search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (search) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            // Links to folders are removed as links, never followed.
            const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            // The visit stands left of && in both branches, so an earlier failure never skips it.
            if (isFolder && !isLink)
                complete = VisitFolderTree(path, visit) && complete;
            else
                complete = visit(path, isFolder) && complete;
        } while (::FindNextFileW(search.get(), &found));
    }
    // An open search keeps the folder in use, so it is closed before the visit that may remove the
    // folder.
    search.reset();
    return visit(folder, true) && complete;
}

}  // namespace

std::wstring WithoutTrailingSlash(std::wstring folder) {
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    // A file directly on a drive, such as "C:\b.dat", gives "C:" without the "\".
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool DeleteFolderTree(const std::wstring& folder, bool deferUndeletable) {
    return VisitFolderTree(folder, [deferUndeletable](const std::wstring& path, bool isFolder) {
        return DeleteWithRetry(path, isFolder, deferUndeletable);
    });
}

bool ScheduleFolderTreeDeletion(const std::wstring& folder) {
    return VisitFolderTree(folder, [](const std::wstring& path, bool) {
        return ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    });
}

}  // namespace install
