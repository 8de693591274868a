#include <windows.h>

#include "app/session.h"

#ifdef VDB_FAULT_POINTS
#include <string>

#include "framework/run_log.h"
#include "install/fault_points.h"

namespace {

// The test executable only: VDB_FAULT holds comma-separated "fail:POINT" (that step fails) and
// "stop:POINT" (the run stops there for good, to be killed) entries.
bool TestFaultHook(const wchar_t* point) {
    wchar_t value[512] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"VDB_FAULT", value, ARRAYSIZE(value));
    if (length == 0 || length >= ARRAYSIZE(value)) return false;
    const std::wstring entries = std::wstring(L",") + value + L",";
    if (entries.find(std::wstring(L",stop:") + point + L",") != std::wstring::npos) {
        fw::LogStep(L"fault point %ls: stopped", point);
        for (;;) ::Sleep(INFINITE);
    }
    if (entries.find(std::wstring(L",fail:") + point + L",") == std::wstring::npos) return false;
    fw::LogStep(L"fault point %ls: failing", point);
    return true;
}

}  // namespace
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
#ifdef VDB_FAULT_POINTS
    install::SetFaultHook(TestFaultHook);
#endif
    // The system's own command line is parsed (it keeps the quoting of the source path).
    return app::RunSession(instance, nullptr, showCommand);
}
