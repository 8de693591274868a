#include "framework/result_macros.h"

#include <windows.h>

#include <cstdarg>
#include <cstring>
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
    wchar_t message[2048];
    va_list args;
    va_start(args, format);
    _vsnwprintf(message, ARRAYSIZE(message) - 1, format, args);
    va_end(args);
    message[ARRAYSIZE(message) - 1] = L'\0';
    LogStep(L"%hs(%d): %ls", FileName(file), line, message);
}

}  // namespace fw
