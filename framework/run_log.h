#pragma once
// The opt-in step log ("/log:PATH"). Without Open nothing is written anywhere. Each line is
// UTF-8, time-stamped and flushed at once, so a killed run still leaves a readable log.
// Any thread may log; lines are never interleaved.
#include <cstdarg>
#include <string>

namespace fw {

// Opens (appends to) the log file. Returns false and leaves logging off when it cannot.
bool OpenRunLog(const std::wstring& path);
void CloseRunLog();
bool IsRunLogOpen();

// printf-style wide format; the line break is added.
void LogStep(const wchar_t* format, ...);
// The same with the arguments in a va_list; prefix (plain text, may be null) goes before them.
void LogStepV(const wchar_t* prefix, const wchar_t* format, va_list args);

}  // namespace fw
