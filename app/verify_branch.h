#pragma once
// /verify: everything an installation would check, with nothing changed and no report sent.
#include "config/result_codes.h"

namespace app {

// The code a silent installation would end with at this point (kResultOk when it would go
// ahead, or when it would find the release already installed; the log and the box say which):
// suite installed (kResultSuiteNotInstalled), the payload source (/src, read as a silent run
// reads it, or this program's own resources when none is given: kResultSourceNotLoadable
// missing, kResultBadSignature not signed by the suite's maker), the silent pre-checks with the
// release's times (RunSilentPreChecks), the archive library (kResultNoArchiveLibrary) and every
// carried archive tested against its CRCs (kResultExtractionFailed). Unless silent, the verdict
// is shown in one message box. Runs on the entry thread after the start-up.
config::ResultCode RunVerifyBranch(bool silent);

}  // namespace app
