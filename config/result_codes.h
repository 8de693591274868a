#pragma once
// The program's result codes, one vocabulary for the three places a code travels: the process
// exit code (what administrators and deployment tools read), the installation worker's result
// code (a later failure overwrites an earlier one; the silent run makes it its exit code) and
// the report code the main window sends. A code has the same number in each of them.
namespace config {

enum ResultCode : int {
    kResultOk = 0,
    // 101 has two meanings, one name each. The folder check's never ends a run: the work
    // folder's drive scan tries short paths after it and the last one tried decides.
    kResultNoLanguageSection = 101,  // the configuration has no section for the chosen language
    kResultBadFolderPath = 101,      // folder check: null, shorter than 4 or longer than 259 characters
    kResultNoGdiPlus = 102,
    kResultAlreadyRunning = 105,
    kResultNotElevated = 106,
    kResultOldWindows = 107,     // older than XP, or version 5.2
    kResultCannotPrepare = 108,  // no usable work or extraction folder, or no hand-over copy
    kResultSuiteFolderNotWritable = 109,
    kResultFileMissing = 110,               // an unpacked file vanished before it was placed
    kResultLowDiskSpace = 111,              // 300,000,000 bytes or less free for the caller
    kResultNotLocalDisk = 112,              // drive class other than 1
    kResultSelfProtectionLiftFailed = 114,  // report only: the suite's self-protection stayed on
    kResultDatabaseNewer = 115,             // an installed engine database is newer than the embedded one
    kResultNoArchiveLibrary = 116,          // the suite's 7z.dll is missing or does not load
    kResultExtractionFailed = 117,          // an archive could not be unpacked whole and intact
    kResultSuiteNotInstalled = 119,
    kResultSuiteInstallerRunning = 120,
    kResultHandedOver = 121,         // not started as the suite's copy: the hand-over was prepared
    kResultBadSignature = 122,       // the payload source fails the suite's signature check
    kResultSourceNotLoadable = 123,  // the payload source is missing or not a resource module
    kResultNotPlaced = 124,          // the databases could not be placed; the previous set was kept
    kResultNoPreviousSet = 125,      // a rollback found no previous set to return to
    kResultNoDeltaBase = 126,        // a delta release, and the installed set is none of its bases
    kResultNoWorker = 333,           // the installation worker cannot be created
    // Only with /rebootcode: success, and files are swapped in at the next restart.
    kResultRestartRequired = 3010,
};

}  // namespace config
