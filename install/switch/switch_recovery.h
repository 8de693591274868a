#pragma once
// What every start does before anything touches the engine folder: a switch that a killed
// run left half done is finished (every incoming file there and whole) or undone, then the
// leftovers of killed runs go: staged files, temporary files of the older in-place placement
// ("Tar*.tmp" below the engine root, unless the restart still needs them) and work folders
// ("Tarvo_install_*" in the temporary folder) that no running installer holds.
#include <string>

namespace install {

void RecoverInterruptedSwitch(const std::wstring& suiteFolder);

}  // namespace install
