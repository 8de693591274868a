#include "system/launch.h"

#include "framework/run_log.h"

namespace sys {

void OpenUrl(const std::wstring& url) { fw::LogStep(L"open url %ls: not built yet", url.c_str()); }

}  // namespace sys
