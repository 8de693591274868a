#pragma once
// /verify: everything an installation would check, with nothing changed and no report sent.

namespace app {

// The code a silent installation would end with at this point (0 when it would go ahead, or
// when it would find the release already installed; the log and the box say which): suite
// installed (119), the payload source (/src, read as a silent run reads it, or this
// program's own resources when none is given: 123 missing, 122 not signed by the suite's
// maker), the silent pre-checks with the release's times (120, 115, 107, 109, 112, 111), the
// archive library (116) and every carried archive tested against its CRCs (117). Unless
// silent, the verdict is shown in one message box. Runs on the entry thread after the
// start-up.
int RunVerifyBranch(bool silent);

}  // namespace app
