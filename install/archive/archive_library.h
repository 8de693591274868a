#pragma once
// The suite's archive library ("safemon\7z.dll"), loaded once per process. Used only by the
// thread that runs the extraction and by the clean-up after it.
#include <windows.h>

#include <string>

namespace install {

// Succeeds at once when the library is already loaded; otherwise loads path.
bool LoadArchiveLibrary(const std::wstring& path);
// Frees the library; the next load loads it again.
void UnloadArchiveLibrary();
// Null while none is loaded.
HMODULE ArchiveLibrary();
// "safemon\7z.dll" in the detected suite folder; empty when the path would not fit.
std::wstring SuiteArchiveLibraryPath();

}  // namespace install
