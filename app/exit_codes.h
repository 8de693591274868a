#pragma once
// The process exit codes: what administrators and deployment tools read.
namespace app {

enum ExitCode : int {
    kExitOk = 0,
    kExitNoLanguageSection = 101,
    kExitNoGdiPlus = 102,
    kExitAlreadyRunning = 105,
    kExitNotElevated = 106,
    kExitOldWindows = 107,
    kExitCannotPrepare = 108,
    kExitSuiteFolderNotWritable = 109,
    kExitFileMissing = 110,
    kExitLowDiskSpace = 111,
    kExitNotLocalDisk = 112,
    kExitDatabaseNewer = 115,
    kExitNoArchiveLibrary = 116,
    kExitExtractionFailed = 117,
    kExitSuiteNotInstalled = 119,
    kExitSuiteInstallerRunning = 120,
    kExitHandedOver = 121,
    kExitBadSignature = 122,
    kExitSourceNotLoadable = 123,
    kExitNotPlaced = 124,
    kExitNoPreviousSet = 125,
    kExitNoWorker = 333,
    kExitRestartRequired = 3010,  // only with /rebootcode: success, files are swapped in at the next restart
};

}  // namespace app
