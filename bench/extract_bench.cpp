// Unpacks FILE 511 of an installer the way the installer does (archive read in place from the
// resource, through the given 7z.dll) and prints the time and this process's peak memory.
//
//   bench_extract 7Z_DLL INSTALLER_EXE OUTPUT_FOLDER
#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "install/archive/archive_library.h"
#include "install/archive/payload_extraction.h"
#include "install/switch/folder_tree.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_extract 7Z_DLL INSTALLER_EXE OUTPUT_FOLDER\n");
        return 2;
    }
    LARGE_INTEGER frequency, loading, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&loading);
    if (!install::LoadArchiveLibrary(argv[1])) return 3;
    HMODULE payload =
        ::LoadLibraryExW(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!payload || !install::CreateComplexDir(argv[3])) return 4;
    ::QueryPerformanceCounter(&start);
    const int result = install::ExtractArchiveResource(argv[3], payload, L"FILE", 511, nullptr);
    ::QueryPerformanceCounter(&end);

    PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    auto ms = [&](const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
        return (to.QuadPart - from.QuadPart) * 1000.0 / frequency.QuadPart;
    };
    std::fprintf(stderr, "result=%d load_ms=%.0f extract_ms=%.0f peak_working_set=%lu peak_private=%lu\n",
                 result, ms(loading, start), ms(start, end),
                 static_cast<unsigned long>(memory.PeakWorkingSetSize),
                 static_cast<unsigned long>(memory.PeakPagefileUsage));
    ::FreeLibrary(payload);
    return result == 0 ? 0 : 1;
}
