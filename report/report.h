#pragma once
// Reports to the suite's report server and the damaged-files prompt: what the start-up, the
// windows and the guarded launches call. Every report is best effort: nothing is shown and no
// failure is passed on. With reports switched off (config noReport) no request is ever made.
#include <string>

#include "config/result_codes.h"

namespace report {

// Sends the installation result report for code (kResultOk: a success) and waits for it up to 10 s,
// with pumpMessages dispatching the thread's messages meanwhile (fw::WaitPumpingMessages). A
// code without a page to request (no settings file for a success, an empty err_link for an
// error) sends nothing. Call from the entry thread.
void SendResultReport(config::ResultCode code, bool pumpMessages = false);

// The refusal handler of guarded launches: asks (system message box, in the suite's language)
// whether to fetch the suite again, opens the download page on Yes, and reports the refused
// file's name with the answer unless the user left the experience programme. A silent run
// shows no box and takes the answer No.
void ShowDamagedFilesPrompt(const std::wstring& file);

}  // namespace report
