/*
 * Holds the two function pointers through which reporting reaches the launching layer; they are
 * read and written without a lock, so the setters belong to single-threaded start-up.
 */
#include "report/launch_hooks.h"

#include "config/suite_library.h"

namespace report {
namespace {

TrustCheck g_trustCheck = nullptr;
DownloadPageOpener g_downloadPageOpener = nullptr;

}  // namespace

void SetTrustCheck(TrustCheck check) { g_trustCheck = check; }

bool IsTrustedSuiteFile(const std::wstring& file) {
    return g_trustCheck ? g_trustCheck(file) : config::CheckSuiteSignature(file);
}

void SetDownloadPageOpener(DownloadPageOpener opener) { g_downloadPageOpener = opener; }

bool OpenSuiteDownloadPage() {
    if (!g_downloadPageOpener) return false;
    // The opener returns nothing, so true says only that it was called.
    g_downloadPageOpener();
    return true;
}

}  // namespace report
