// The worker's steps for a delta release: its archives unpacked into the work folder with the
// rest of the payload, and the new set rebuilt from the installed base into the staging folder
// before anything of the suite is shut down; the switch is then a full release's.
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/install_proc.h"
#include "install/switch/folder_tree.h"
#include "install/switch/staging_area.h"

namespace install {

// The steps are small: they go to the work folder, and the set is rebuilt from there into the
// staging folder when the installation starts.
bool CInstallProc::UnpackDeltaSteps(HMODULE module) {
    const std::wstring folder = workFolder_ + L"delta_steps";
    const config::ResultCode code =
        CreateComplexDir(folder) ? delta_.UnpackSteps(module, folder, nullptr) : config::kResultCannotPrepare;
    if (code != config::kResultOk) SetResult(code);
    return code == config::kResultOk;
}

// Before anything is shut down: the base the machine holds, and the new set rebuilt from it
// into the staging folder, every file checked. False when the run must stop here (with its
// code; 0 when the release is installed already).
bool CInstallProc::RebuildDeltaSet() {
    const StagingArea area = StagingAreaFor(EngineRootOf(suiteFolder_));
    switch (delta_.MatchInstalled(area.engineRoot)) {
        case DeltaFit::kCurrent:
            fw::LogStep(L"already current: nothing to change");
            foundCurrent_ = true;
            return false;
        case DeltaFit::kNoBase:
            SetResult(config::kResultNoDeltaBase);
            return false;
        case DeltaFit::kBase:
            break;
    }
    if (area.Empty() || !TakeStagingArea(area)) {
        SetResult(config::kResultNotPlaced);
        return false;
    }
    std::vector<RebuiltFile> rebuilt;
    const config::ResultCode code =
        delta_.Rebuild({area.engineRoot, workFolder_ + L"delta_steps", area.Incoming()}, rebuilt);
    if (code != config::kResultOk) {
        DeleteFolderTree(area.Incoming(), true);
        SetResult(code);
        return false;
    }
    unpackFolder_ = area.Incoming();
    extractedFiles_.clear();
    for (const RebuiltFile& file : rebuilt) {
        extractedFiles_.push_back(file.path);
        checksums_[file.path] = {file.size, file.crc, true};
    }
    return true;
}

}  // namespace install
