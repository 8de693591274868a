#pragma once
// "/rollback" (with or without /s): the previous set of engine files, kept by the last
// successful switch, is swapped back in. No window either way; the result is the exit code
// (kResultOk, kResultSuiteNotInstalled without the suite, kResultNotPlaced when it could not be
// placed, kResultNoPreviousSet without a previous set).
#include "config/result_codes.h"

namespace app {

config::ResultCode RunRollbackBranch();

}  // namespace app
