#include "system/system_library.h"

#include <shlwapi.h>

namespace sys {

void RestrictDllSearchToSystem() {
    // Older systems lack it (system/late_imports.cpp), and then every load below uses a full path.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    ::SetDllDirectoryW(L"");  // also drops the current folder from the search
}

fw::UniqueModule LoadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !::PathAppendW(path, name)) {
        ::SetLastError(ERROR_BAD_PATHNAME);
        return {};
    }
    // A full path leaves no search order to abuse; the flag keeps the DLL's own imports in
    // the system folder too where it is understood.
    return fw::UniqueModule(::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

bool LoadSystemLibraryForProcess(const wchar_t* name) { return LoadSystemLibrary(name).release() != nullptr; }

}  // namespace sys
