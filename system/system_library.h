#pragma once
// Loading Windows' own DLLs from the system folder only: an installer started from a
// downloads folder must never pick up a DLL planted beside it.
#include <windows.h>

#include "framework/unique_handle.h"

namespace sys {

// Restricts the process's later LoadLibrary searches to the system folder where the system
// supports it. Call first thing.
void RestrictDllSearchToSystem();

// Loads name (a bare file name such as L"gdiplus.dll") from the system folder. Empty on
// failure, with GetLastError set. A caller that keeps the module loaded for the rest of the
// run says so with release().
[[nodiscard]] fw::UniqueModule LoadSystemLibrary(const wchar_t* name);

}  // namespace sys
