// Stand-in for the suite's self-protection tool "safemon\SpTool.exe": "/unprotect" lifts the
// self-protection for an update and ends with 0; with [sptool] fail=1 in standins.ini it ends
// with 1, as when the driver refuses; with [sptool] slow=1 it takes four seconds, as the real
// tool can under Wine.
#include <windows.h>

#include "../common/journal.h"
#include "service_host.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring folder = suite::SuiteFolderOf(nullptr, 1);
    const bool fail = suite::StandInFlag(folder, L"sptool", L"fail");
    if (suite::StandInFlag(folder, L"sptool", L"slow")) ::Sleep(4000);
    suite::JournalEvent(folder, L"sptool", L"run", {{L"args", commandLine}, {L"result", fail ? L"1" : L"0"}});
    return fail ? 1 : 0;
}
