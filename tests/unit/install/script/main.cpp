// Own entry point: the same program also serves as the idle stand-in process that the
// process actions terminate.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>

#include "actions_fixture.h"
#include "macro_fixture.h"
#include "users_fixture.h"

int main(int argc, char** argv) {
    if (std::wcsstr(::GetCommandLineW(), install::test::kIdleArgument)) {
        ::Sleep(30000);
        return 3;
    }
    // The folder macro table and the per-user manager are built once per process, so what
    // they should find goes first.
    install::test::PrepareMacroMachine();
    install::test::PrepareSecondProfile();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
