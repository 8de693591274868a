#include "framework/result_macros.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>

#include "framework/unique_handle.h"

namespace fw {
namespace {

// The build machine's folders say nothing in a user's log.
const char* FileName(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

}  // namespace

void LogStepAt(const char* file, int line, const wchar_t* format, ...) {
    // The caller's return value may still read the failed call's error.
    const DWORD error = ::GetLastError();
    const ScopeExit restore([error] { ::SetLastError(error); });
    if (!IsRunLogOpen()) return;
    wchar_t where[MAX_PATH + 16];
    _snwprintf(where, ARRAYSIZE(where) - 1, L"%hs(%d): ", FileName(file), line);
    where[ARRAYSIZE(where) - 1] = L'\0';
    va_list args;
    va_start(args, format);
    LogStepV(where, format, args);
    va_end(args);
}

}  // namespace fw
