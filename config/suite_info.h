#pragma once
// What the program knows of the installed suite, filled once at start-up on the entry thread
// (before the configuration is loaded) and only read afterwards, from any thread.
#include <string>

namespace config {

struct CSuiteInfo {
    std::wstring suiteFolder;    // App Paths "Path" as stored (at most 259 characters); "" when absent
    std::wstring machineId;      // "" when unavailable
    std::wstring suiteVersion;   // file version of ZaZaz.dll, "%d.%d.%d.%d"; "" when unreadable
    std::wstring suiteLanguage;  // [UI] "language" of config.ini, default "en"; "" without the file
    std::wstring osDescription;  // "major.minor-x86" or "-x64" (a 32-bit process on 64-bit Windows)
    std::wstring suiteChannel;   // [UI] "channel" of config.ini, default ""; "" without the file
};

CSuiteInfo& SuiteInfo();

// Fills SuiteInfo(); never fails, missing facts stay empty. Loads the suite's base library.
// Each fact found is written to the step log. storeMachineId false: a machine identifier
// derived because none was stored is used but not stored (a check that must change nothing).
void DetectSuite(bool storeMachineId = true);

// The App Paths "Path" value as stored, read as the suite detection reads it (through the
// process's own registry view into 519 bytes); "" when missing. A value stored with its
// terminator therefore holds at most 258 characters: a 259-character one reads as missing.
std::wstring ReadStoredSuiteFolder();

}  // namespace config
