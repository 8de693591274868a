#pragma once
// The interactive run's main window.
#include "config/result_codes.h"

namespace windows {

// Creates the main window without a parent, shows it with showCommand and runs its message
// loop (registered with the window module); returns the loop's quit code. outcome, when
// given, gets the result the window ended with (its report code: kResultOk for a success or
// when the user closed it idle, the failure's code otherwise).
int RunMainWindow(int showCommand, config::ResultCode* outcome = nullptr);

}  // namespace windows
