#pragma once
// The interactive run's main window.
namespace windows {

// Creates the main window without a parent, shows it with showCommand and runs its message
// loop (registered with the window module); returns the loop's quit code. outcome, when
// given, gets the result the window ended with (its report code: 0 for a success or when the
// user closed it idle, the failure's code otherwise).
int RunMainWindow(int showCommand, int* outcome = nullptr);

}  // namespace windows
