// Stand-in for the suite's main program: it records its start, holds the suite's
// running-instance mutex (which the installer's finishing step waits for) and a window of
// class "QTarvoInternationSafeClass" (which the action script closes), and ends on WM_CLOSE.
#include <windows.h>

#include "../common/journal.h"
#include "../common/window_program.h"

namespace {

HANDLE g_runningMutex = nullptr;

void OnStarted(HWND, const std::wstring& suiteFolder) {
    g_runningMutex = ::CreateMutexW(nullptr, FALSE, L"Global\\0FB40CC1-AFF9-441d-8D9B-9F285AD8F637__");
    suite::JournalEvent(suiteFolder, L"main", L"mutex", {{L"created", g_runningMutex ? L"1" : L"0"}});
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const suite::WindowProgram program = {L"main", L"QTarvoInternationSafeClass", 0, 0, OnStarted};
    return suite::RunWindowProgram(program);
}
