#pragma once
// ntdll's documented functions that the user-mode headers do not declare. Bound at the first
// call by system/late_imports.cpp.
#include <windows.h>

// Fills info as GetVersionExW does, but the answer is not shimmed by compatibility modes.
// Returns 0 (STATUS_SUCCESS) or an NTSTATUS failure.
extern "C" LONG WINAPI RtlGetVersion(OSVERSIONINFOW* info);
