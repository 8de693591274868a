#pragma once
// What the program knows of the installed suite, filled once at start-up.
#include <string>

namespace config {

struct CSuiteInfo {
    std::wstring suiteFolder;    // App Paths "Path" as stored
    std::wstring machineId;
    std::wstring suiteVersion;
    std::wstring suiteLanguage;
    std::wstring osDescription;
    std::wstring suiteChannel;
};

CSuiteInfo& SuiteInfo();

// Fills SuiteInfo(); never fails, missing facts stay empty.
void DetectSuite();

}  // namespace config
