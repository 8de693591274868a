#pragma once
// The interactive run's main window.
namespace windows {

// Creates the main window without a parent, shows it with showCommand and runs its message
// loop (registered with the window module); returns the loop's quit code.
int RunMainWindow(int showCommand);

}  // namespace windows
