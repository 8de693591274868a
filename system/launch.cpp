#include "system/launch.h"

#include "framework/run_log.h"

namespace sys {

HINSTANCE ShellLaunch(HWND, const wchar_t*, const wchar_t* file, const wchar_t*, const wchar_t*, int,
                      RefusalHandler) {
    fw::LogStep(L"launch %ls: not built yet", file);
    return nullptr;
}

bool LaunchAndWait(const std::wstring& program, const std::wstring&, DWORD*) {
    fw::LogStep(L"launch and wait %ls: not built yet", program.c_str());
    return false;
}

bool OpenUrl(const std::wstring& url) {
    fw::LogStep(L"open url %ls: not built yet", url.c_str());
    return false;
}

}  // namespace sys
