// Stand-in for the suite's small helper processes (TarvoHxLiveUpd.exe, moduleupdate.exe,
// KvWatchdog.exe): no window, nothing to do but run until the installer ends them. The same
// source is built under each name.
#include <windows.h>

#include "../common/journal.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t* name = wcsrchr(self, L'\\');
    suite::JournalEvent(
        suite::SuiteFolderOf(nullptr, 0), L"helper", L"start",
        {{L"name", name ? name + 1 : self}, {L"pid", suite::Number(::GetCurrentProcessId())}});
    for (int hour = 0; hour < 24; ++hour) ::Sleep(3600 * 1000);  // a day at most
    return 0;
}
