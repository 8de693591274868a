#pragma once
// The installation worker's result codes (0 = success). A later failure overwrites an
// earlier code; the silent run makes them its exit code.
namespace install {

enum WorkerCode : int {
    kWorkerOk = 0,
    kWorkerCannotPrepare = 108,      // no usable work or extraction folder
    kWorkerFileMissing = 110,        // an unpacked file vanished before it was placed
    kWorkerNoArchiveLibrary = 116,   // the suite's 7z.dll is missing or does not load
    kWorkerExtractionFailed = 117,   // an archive could not be unpacked whole and intact
    kWorkerBadSignature = 122,       // the payload source fails the suite's signature check
    kWorkerSourceNotLoadable = 123,  // the payload source is missing or not a resource module
    kWorkerNotPlaced = 124,          // the databases could not be placed; the previous set was kept
    kWorkerNoPreviousSet = 125,      // a rollback found no previous set to return to
};

}  // namespace install
