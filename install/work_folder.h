#pragma once
// The run's private work folder "Tarvo_install_<local time>_<tick count>\".
#include <string>

#include "config/result_codes.h"

namespace install {

struct WorkFolderChoice {
    std::wstring folder;                          // ends with "\"; empty when no candidate passed
    config::ResultCode code = config::kResultOk;  // the folder check's code of the last candidate tried
    wchar_t scannedDrive = 0;  // the drive letter found by the scan when %TEMP% did not pass
};

// "Tarvo_install_%Y%m%d%H%M%S_%d" from the local time and GetTickCount.
std::wstring MakeWorkFolderName();

// The temporary folder first; when it has none or it fails the folder check, drives A to Z
// in order. The first candidate that passes is the choice.
WorkFolderChoice ChooseWorkFolder();

}  // namespace install
