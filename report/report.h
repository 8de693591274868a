#pragma once
// Reports to the suite's report server.
#include <string>

namespace report {

// Sends the installation result report (0 = success) and waits for it, bounded.
void SendResultReport(int code);

// The refusal handler of guarded launches: asks whether to fetch the suite again and reports
// the answer.
void ShowDamagedFilesPrompt(const std::wstring& file);

}  // namespace report
