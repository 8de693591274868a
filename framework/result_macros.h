#pragma once
// One-line check, log and return. A failed check writes its text to the step log with the
// source file and line that made it ("payload_extraction.cpp(42): ..."), so a log line leads
// straight to its code. The text's arguments are evaluated only when the check fails, after the
// condition; writing the line keeps GetLastError() as the failed call left it, for the text and
// for the value returned.
#include "framework/run_log.h"

namespace fw {

// LogStep with "file(line): " before the formatted text; file is cut to its name.
void LogStepAt(const char* file, int line, const wchar_t* format, ...);

}  // namespace fw

// When condition holds: logs the printf-style text (the arguments after value) and returns value.
// In a function without a result, value is left empty: FW_RETURN_IF(!ok, , L"text").
#define FW_RETURN_IF(condition, value, ...)                   \
    do {                                                      \
        if (condition) {                                      \
            ::fw::LogStepAt(__FILE__, __LINE__, __VA_ARGS__); \
            return value;                                     \
        }                                                     \
    } while (0)

// Logs the text when condition holds and gives the condition's truth, for use in an if.
#define FW_LOG_IF(condition, ...)                         \
    ([&]() -> bool {                                      \
        if (!(condition)) return false;                   \
        ::fw::LogStepAt(__FILE__, __LINE__, __VA_ARGS__); \
        return true;                                      \
    }())
