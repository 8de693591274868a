#pragma once
// Loading Windows' own DLLs from the system folder only: an installer started from a
// downloads folder must never pick up a DLL planted beside it.
#include <windows.h>

#include "framework/unique_handle.h"

namespace sys {

// Restricts the process's later LoadLibrary searches to the system folder where the system
// supports it. Call first thing.
void RestrictDllSearchToSystem();

// Loads name (a bare file name such as L"shlwapi.dll") from the system folder. Empty on
// failure, with GetLastError set.
[[nodiscard]] fw::UniqueModule LoadSystemLibrary(const wchar_t* name);

// The same, and the module stays loaded for the rest of the process (gdiplus.dll, whose entry
// points are found by module name later). False on failure, with GetLastError set.
bool LoadSystemLibraryForProcess(const wchar_t* name);

}  // namespace sys
