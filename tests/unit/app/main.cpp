// Own entry point: started with "/probe", the program parses its own command line the way
// the installer does (CCommandLine::Parse with null) and says in its exit code what it found.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>

#include "command_line_probe.h"

int main(int argc, char** argv) {
    if (std::wcsstr(::GetCommandLineW(), L" /probe")) return apptest::ProbeProcessCommandLine();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
