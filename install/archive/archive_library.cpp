#include "install/archive/archive_library.h"

#include <shlwapi.h>

#include "config/installer_config.h"
#include "framework/unique_handle.h"

namespace install {
namespace {

// Never destroyed: a worker thread that outlived its stop may still be inside the library
// while the process exits, so only UnloadArchiveLibrary frees it.
fw::UniqueModule& Library() {
    static fw::UniqueModule* library = new fw::UniqueModule();
    return *library;
}

}  // namespace

bool LoadArchiveLibrary(const std::wstring& path) {
    fw::UniqueModule& library = Library();
    if (!library) library.reset(::LoadLibraryW(path.c_str()));
    return static_cast<bool>(library);
}

void UnloadArchiveLibrary() { Library().reset(); }

HMODULE ArchiveLibrary() { return Library().get(); }

std::wstring SuiteArchiveLibraryPath() {
    wchar_t joined[MAX_PATH] = {};
    if (!::PathCombineW(joined, config::Config().suiteFolder.c_str(), L"safemon\\7z.dll")) return {};
    return joined;
}

}  // namespace install
