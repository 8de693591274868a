// Stand-in for the suite's service "KvService" (KvService.exe in the suite folder). Started by
// the service control manager with "/service"; it runs until stopped. With option
// [kvservice] stuck_stop=1 in standins.ini it answers a stop with SERVICE_STOP_PENDING for ever.
#include <windows.h>

#include <cwchar>

#include "../common/journal.h"
#include "service_host.h"

namespace {

void Run(const std::wstring&, const std::vector<std::wstring>&, HANDLE stopEvent) {
    ::WaitForSingleObject(stopEvent, INFINITE);  // the service's lifetime is the control manager's call
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring folder = suite::SuiteFolderOf(nullptr, 0);
    suite::ServiceProgram program = {L"KvService", L"kvservice", 0, Run, false, false};
    program.stuckInStopPending = suite::StandInFlag(folder, L"kvservice", L"stuck_stop");
    if (std::wcsstr(commandLine, L"/service")) return suite::RunService(program);
    suite::JournalEvent(folder, L"kvservice", L"start", {{L"args", commandLine}});
    return 0;
}
