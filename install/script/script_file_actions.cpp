/*
 * Carries out the script's file entries. RunFileEntry checks the verb and the relative path, has
 * ResolveFolders turn the folder name into one or more folders, and deletes the path below each of
 * them. The outcome for each folder is logged, and a failure in one does not stop the others.
 */
#include "install/script/script_file_actions.h"

#include <windows.h>

#include <shlwapi.h>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/archive/item_path.h"
#include "install/script/path_macros.h"
#include "install/script/script_fields.h"
#include "install/script/shell_folder_names.h"
#include "install/script/user_registry.h"
#include "install/switch/folder_tree.h"

namespace install {
namespace {

int CsidlOfScriptFolder(const std::wstring& name) {
    for (const ShellFolderName& folder : kScriptFolderNames)
        if (EqualsNoCase(name, folder.name)) return folder.csidl;
    // No match is told by -1, since 0 is a valid CSIDL (the desktop).
    return -1;
}

std::vector<std::wstring> ResolveFolders(const std::wstring& name) {
    std::vector<std::wstring> folders;
    int csidl = CsidlOfScriptFolder(name);
    if (csidl >= 0) Registry::CMultiUserRegManager::Instance().GetUserFolders(csidl, folders);
    // Reached for names that are not script folders and also when no user folder was found; the
    // name is then tried as a macro, without asking for the native program-files folders.
    if (folders.empty()) {
        std::wstring macro = name;
        if (ExpandFolderMacro(macro, false)) folders.push_back(macro);
    }
    return folders;
}

// RemoveDirectoryW takes only empty directories, so a directory with content stays.
bool RemoveByAttributes(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ::RemoveDirectoryW(path.c_str()) != FALSE;
    return ::DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace

bool DeleteOneEntry(const std::wstring& path) {
    if (::DeleteFileW(path.c_str())) return true;
    // DeleteFileW fails on directories, so this second try is what removes an empty one.
    if (RemoveByAttributes(path)) return true;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The attributes are read anew, and they still tell a directory from a file after the reset.
    return RemoveByAttributes(path);
}

void RunFileEntry(const std::vector<std::wstring>& fields) {
    if (fields.size() != 3) return;
    const bool deleteFile = EqualsNoCase(fields[0], L"delfile");
    if (!deleteFile && !EqualsNoCase(fields[0], L"deldir")) return;
    // One slip in a release's script must not reach beyond the folder it names: the same rule
    // as for archive item paths.
    const std::wstring relative = NormalizeItemPath(fields[2]);
    // The check stands before the loop, so a rejected path touches none of the folders.
    FW_RETURN_IF(!IsContainedItemPath(relative), , L"script %ls \"%ls\" leaves its folder: skipped",
                 fields[0].c_str(), fields[2].c_str());
    for (const std::wstring& folder : ResolveFolders(fields[1])) {
        wchar_t joined[MAX_PATH];
        // The combination fails when the result would not fit MAX_PATH; that folder is skipped
        // without a log line.
        if (!::PathCombineW(joined, folder.c_str(), relative.c_str())) continue;
        bool done = false;
        if (deleteFile)
            done = DeleteOneEntry(joined);
        else if (::PathIsDirectoryW(joined))
            done = DeleteFolderTree(joined, false);
        else
            continue;  // deldir on something that is not a directory does nothing
        fw::LogStep(L"script %ls \"%ls\": %ls", fields[0].c_str(), joined,
                    done ? L"deleted" : L"not deleted");
    }
}

}  // namespace install
