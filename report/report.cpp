#include "report/report.h"

#include "framework/run_log.h"

namespace report {

void SendResultReport(int code) { fw::LogStep(L"result report %d: not built yet", code); }

void ShowDamagedFilesPrompt(const std::wstring& file) {
    fw::LogStep(L"damaged-files prompt for %ls: not built yet", file.c_str());
}

}  // namespace report
