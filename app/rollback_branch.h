#pragma once
// "/rollback" (with or without /s): the previous set of engine files, kept by the last
// successful switch, is swapped back in. No window either way; the result is the exit code
// (0, 119 without the suite, 124 when it could not be placed, 125 without a previous set).
namespace app {

int RunRollbackBranch();

}  // namespace app
