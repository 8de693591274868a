/*
 * Keeps one handle to the archive library for the whole process. Loads are not counted: while a
 * library is loaded, a further load succeeds without looking at its path, and one unload ends it
 * for all users.
 */
#include "install/archive_library.h"

#include <shlwapi.h>

#include "config/installer_config.h"

namespace install {
namespace {

HMODULE g_archiveLibrary = nullptr;

}  // namespace

bool LoadArchiveLibrary(const std::wstring& path) {
    if (g_archiveLibrary) return true;
    g_archiveLibrary = ::LoadLibraryW(path.c_str());
    return g_archiveLibrary != nullptr;
}

void UnloadArchiveLibrary() {
    if (g_archiveLibrary && ::FreeLibrary(g_archiveLibrary)) g_archiveLibrary = nullptr;
}

HMODULE ArchiveLibrary() { return g_archiveLibrary; }

std::wstring SuiteArchiveLibraryPath() {
    wchar_t joined[MAX_PATH] = {};
    if (!::PathCombineW(joined, config::Config().suiteFolder.c_str(), L"safemon\\7z.dll")) return {};
    return joined;
}

}  // namespace install
