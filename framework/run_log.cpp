/*
 * Appends time-stamped lines to a log file that the threads of the process share. One critical
 * section guards the file handle, and a line is formatted before the lock is taken, so threads
 * wait for each other only during the write. While no log is open, logging calls return without
 * effect, so callers need not check first.
 */
#include "framework/run_log.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>
#include <string>

#include "framework/unique_handle.h"
#include "framework/utf8.h"

namespace fw {
namespace {

// The log lives until the process ends; the critical section is never deleted so that late
// log lines from other threads during teardown stay safe.
struct RunLog {
    RunLog() { ::InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    UniqueFile file;
};

RunLog& Log() {
    // Initialization of a function's static runs once even when threads race, so they all get the
    // same lock.
    static RunLog* log = new RunLog();
    return *log;
}

}  // namespace

bool OpenRunLog(const std::wstring& path) {
    RunLog& log = Log();
    ::EnterCriticalSection(&log.lock);
    // Append access puts each write at the end of the file, after what earlier runs left there,
    // and the sharing mode lets others read or write it meanwhile.
    log.file.reset(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    bool open = static_cast<bool>(log.file);
    ::LeaveCriticalSection(&log.lock);
    return open;
}

void CloseRunLog() {
    RunLog& log = Log();
    ::EnterCriticalSection(&log.lock);
    log.file.reset();
    ::LeaveCriticalSection(&log.lock);
}

bool IsRunLogOpen() {
    RunLog& log = Log();
    ::EnterCriticalSection(&log.lock);
    bool open = static_cast<bool>(log.file);
    ::LeaveCriticalSection(&log.lock);
    return open;
}

void LogStep(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogStepV(nullptr, format, args);
    va_end(args);
}

void LogStepV(const wchar_t* prefix, const wchar_t* format, va_list args) {
    RunLog& log = Log();
    // An early way out that saves the formatting; the file is tested again under the lock below,
    // as another thread may close it in between.
    if (!IsRunLogOpen()) return;

    wchar_t message[2048];
    _vsnwprintf(message, ARRAYSIZE(message) - 1, format, args);
    // _vsnwprintf writes no terminator when the text fills the space, so a message of 3000
    // characters is cut to 2047 and ended here.
    message[ARRAYSIZE(message) - 1] = L'\0';

    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t stamp[64];
    // Gives, for example, "09:05:03.042 [1234] ".
    _snwprintf(stamp, ARRAYSIZE(stamp), L"%02u:%02u:%02u.%03u [%lu] ", now.wHour, now.wMinute, now.wSecond,
               now.wMilliseconds, ::GetCurrentThreadId());
    std::string line = ToUtf8(std::wstring(stamp) + (prefix ? prefix : L"") + message) + "\r\n";

    ::EnterCriticalSection(&log.lock);
    // The whole line goes out in one write under the lock, so lines of different threads do not
    // mix. The flush after it sends the line on to the disk, which keeps the last steps readable
    // after a crash but makes each call slow.
    if (log.file) {
        DWORD written = 0;
        ::WriteFile(log.file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ::FlushFileBuffers(log.file.get());
    }
    ::LeaveCriticalSection(&log.lock);
}

}  // namespace fw
