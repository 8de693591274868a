/*
 * Carries an unattended installation from the first checks to the exit code. RunSilentBranch first
 * decides which program is running: one started from any path but the suite copy's only prepares a
 * package through HandOver and ends, while the suite's own copy reads the release, runs the
 * pre-checks and then installs. These three steps share one result code, and a failure in one
 * skips the rest. They also share the global Config(), which ReadRelease fills with the release's
 * values, so it has to run before the steps that use them. Failures on this second path are
 * reported before the work folder is cleaned up.
 */
#include "app/silent_branch.h"

#include <shlwapi.h>

#include <string>

#include "app/instance_guard.h"
#include "config/folder_checks.h"
#include "config/installer_config.h"
#include "config/result_codes.h"
#include "config/suite_library.h"
#include "config/suite_tray_path.h"
#include "framework/run_log.h"
#include "install/delta/delta_release.h"
#include "install/engine_database.h"
#include "install/install_proc.h"
#include "install/release_check.h"
#include "install/switch/staging_area.h"
#include "report/report.h"
#include "system/os_version.h"
#include "windows/finish_update.h"
#include "windows/silent_notifier.h"

namespace app {
namespace {

using config::Config;

constexpr wchar_t kSuiteCopyName[] = L"VdbUpd.exe";
constexpr ULONGLONG kMinimumFreeBytes = 300000000;

std::wstring OwnPath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Empty when the combined path does not fit MAX_PATH; the caller treats that like a mismatch, so
// the run ends in the hand-over.
std::wstring SuiteCopyPath() {
    wchar_t path[MAX_PATH] = {};
    if (!::PathCombineW(path, Config().suiteFolder.c_str(), kSuiteCopyName)) return {};
    return path;
}

}  // namespace

config::ResultCode RunSilentPreChecks() {
    const std::wstring& suite = Config().suiteFolder;
    if (GuardExists(kSuiteSetupGuardName)) return config::kResultSuiteInstallerRunning;
    if (install::GetDatabaseState() == install::kInstalledDatabaseNewer) return config::kResultDatabaseNewer;
    if (!sys::IsSupportedWindows()) return config::kResultOldWindows;
    if (!config::IsWritableFolder(suite)) return config::kResultSuiteFolderNotWritable;
    // An empty folder has already failed the write test, as it names no directory; testing it
    // again keeps the drive letter lookup independent of that order.
    if (suite.empty() || config::GetDriveClass(suite[0]) != config::kDriveLocalDisk)
        return config::kResultNotLocalDisk;
    const wchar_t root[] = {suite[0], L':', L'\\', 0};
    ULARGE_INTEGER freeToCaller = {};
    // A drive whose free space cannot be read passes. For D:\Suite the root is D:\, where exactly
    // 300000000 free bytes fail and 300000001 pass.
    if (::GetDiskFreeSpaceExW(root, &freeToCaller, nullptr, nullptr) &&
        freeToCaller.QuadPart <= kMinimumFreeBytes)
        return config::kResultLowDiskSpace;
    return config::kResultOk;
}

namespace {

// Not the suite's own copy: unpack the hand-over package for it and stop.
config::ResultCode HandOver(install::CInstallProc& worker, fw::UniqueHandleNull& ownGuard) {
    std::wstring package;
    if (!worker.ExtractInstallerPackage(package)) {
        fw::LogStep(L"silent: hand-over package cannot be prepared: exit %d", config::kResultCannotPrepare);
        return config::kResultCannotPrepare;
    }
    fw::LogStep(L"silent: hand-over package prepared in %ls", package.c_str());
    const std::wstring tray = config::ReadSuiteTrayPath();
    // The guard is let go only for a tray that exists and passes the signature check; otherwise it
    // stays held, and the result is kResultHandedOver all the same.
    if (!tray.empty() && ::PathFileExistsW(tray.c_str()) && config::CheckSuiteSignature(tray)) {
        // The suite's tray starts its own copy, which must be able to take the guard.
        ownGuard.reset();
        fw::LogStep(L"silent: guard released for the suite's copy");
    }
    return config::kResultHandedOver;
}

config::ResultCode InstallSilently(install::CInstallProc& worker, const install::CPayloadSource& release,
                                   bool& current) {
    // Tested before the delta's bases, so a release that is already in place ends as a success
    // even if its delta would find no base here.
    if (install::IsReleaseCurrent(release.Module(), Config().payloadFlags, Config().suiteFolder)) {
        fw::LogStep(L"silent: release %lu is already installed: nothing to do", Config().releaseIdentity);
        current = true;
        return config::kResultOk;
    }
    if (Config().deltaRelease &&
        install::FitOfRelease(release.Module(), install::EngineRootOf(Config().suiteFolder)) ==
            install::DeltaFit::kNoBase) {
        fw::LogStep(L"silent: the installed databases are none of the delta's bases: exit %d",
                    config::kResultNoDeltaBase);
        return config::kResultNoDeltaBase;
    }
    windows::CSilentMsgHanlder notifier;
    // The outcome is read from worker.ResultCode() afterwards, and FinishUpdate runs only when
    // that is kResultOk.
    worker.SilentInstall(release.Module(), notifier);
    notifier.Destroy();
    if (worker.ResultCode() == config::kResultOk) {
        windows::FinishUpdate(nullptr);
        return config::kResultOk;
    }
    return worker.ResultCode();
}

}  // namespace

config::ResultCode ReadRelease(install::CPayloadSource& release) {
    const config::ResultCode code = release.Open(Config().sourcePath);
    // A failed open leaves the configuration as it was.
    if (code == config::kResultOk) Config().AdoptRelease(release.Values());
    return code;
}

config::ResultCode RunSilentBranch(fw::UniqueHandleNull& ownGuard, bool& current) {
    current = false;
    Config().AdoptRelease(config::ReleaseValues());  // the program's own databases are not the run's
    if (!Config().suiteInstalled) {
        fw::LogStep(L"silent: suite not installed: exit %d", config::kResultSuiteNotInstalled);
        return config::kResultSuiteNotInstalled;
    }
    const std::wstring ownPath = OwnPath();
    const std::wstring suiteCopy = SuiteCopyPath();

    install::CInstallProc worker;
    // The constructor leaves its outcome in ResultCode(), so this has to be looked at before the
    // worker is used.
    if (worker.ResultCode() != config::kResultOk) {
        fw::LogStep(L"silent: no work folder: exit %d", worker.ResultCode());
        return worker.ResultCode();
    }
    // The comparison ignores case, so a path ending in VDBUPD.EXE still counts as the suite's
    // copy.
    if (suiteCopy.empty() || ::lstrcmpiW(ownPath.c_str(), suiteCopy.c_str()) != 0) {
        fw::LogStep(L"silent: running as %ls, not as %ls", ownPath.c_str(), suiteCopy.c_str());
        const config::ResultCode handedOver = HandOver(worker, ownGuard);
        worker.CleanupWorkFolder();  // the package lies in the suite folder; the work folder only took the
                                     // check
        return handedOver;
    }

    install::CPayloadSource release;
    config::ResultCode result = ReadRelease(release);
    if (result != config::kResultOk) {
        fw::LogStep(L"silent: the release cannot be read: %d", result);
    } else {
        result = RunSilentPreChecks();
        if (result != config::kResultOk)
            fw::LogStep(L"silent: pre-check failed: %d", result);
        else
            result = InstallSilently(worker, release, current);
    }

    // An already installed release arrives here as kResultOk and sends nothing. The exits above,
    // for a missing suite, a missing work folder or a hand-over, return earlier and send no report
    // either.
    if (result != config::kResultOk) {
        fw::LogStep(L"silent: reporting %d", result);
        report::SendResultReport(result);
    }
    worker.CleanupWorkFolder();
    fw::LogStep(L"silent: exit %d", result);
    return result;
}

}  // namespace app
