#include "config/folder_checks.h"

#include "framework/run_log.h"

namespace config {

bool IsWritableFolder(const std::wstring& folder) {
    fw::LogStep(L"writable-folder check of %ls: not built yet", folder.c_str());
    return false;
}

int GetDriveClass(wchar_t) { return 1; }

int CheckFolderUsable(const std::wstring& path) {
    fw::LogStep(L"folder check of %ls: not built yet", path.c_str());
    return 108;
}

}  // namespace config
