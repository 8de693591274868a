#pragma once
// The interactive run's main window.
#include "config/result_codes.h"

namespace windows {

// What the window ended with, for the result record.
struct MainWindowOutcome {
    // Its report code: kResultOk for a success or when nothing was installed, the failure's
    // code otherwise.
    config::ResultCode code = config::kResultOk;
    // With kResultOk: nothing was installed (closed before installing), the databases were
    // placed, or the release was found installed already and nothing changed.
    enum class Did { kNothing, kInstalled, kFoundCurrent } did = Did::kNothing;
};

// Creates the main window without a parent, shows it with showCommand and runs its message
// loop (registered with the window module); returns the loop's quit code. outcome, when
// given, gets what the window ended with.
int RunMainWindow(int showCommand, MainWindowOutcome* outcome = nullptr);

}  // namespace windows
