#pragma once
// Launch services that reporting needs but that live in the launching layer, which reporting
// does not include: start-up registers them. Register before any other thread starts.
#include <string>

namespace report {

// True when a suite file may be loaded (the launch trust check).
using TrustCheck = bool (*)(const std::wstring& file);
// Opens the suite's download page.
using DownloadPageOpener = void (*)();

// Null restores the default: the suite base library's signature check.
void SetTrustCheck(TrustCheck check);
bool IsTrustedSuiteFile(const std::wstring& file);

// Until one is registered, the damaged-files prompt's "Yes" opens nothing (and logs that).
void SetDownloadPageOpener(DownloadPageOpener opener);
// False when no opener is registered.
bool OpenSuiteDownloadPage();

}  // namespace report
