#pragma once
#include <windows.h>

#include "config/result_codes.h"

namespace app {

// The whole run from the entry point to the exit code: start-up, one branch, teardown.
config::ResultCode RunSession(HINSTANCE instance, const wchar_t* commandLine, int showCommand);

}  // namespace app
