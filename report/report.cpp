/*
 * Decides whether a report goes out and hands its address to the request functions. A result
 * report passes the noReport switch and the address builder before a bounded wait; the
 * damaged-files path first asks the user, then applies the same switch and the experience setting.
 * Each early exit is logged, so the run log tells why no request was made.
 */
#include "report/report.h"

#include <windows.h>

#include "config/installer_config.h"
#include "framework/run_log.h"
#include "report/damaged_files_prompt.h"
#include "report/launch_hooks.h"
#include "report/result_report.h"
#include "report/url_request.h"
#include "report/url_table.h"

namespace report {
namespace {

// True for Yes. A silent run has no one to ask, so it never waits on a modal box.
bool AskToReinstall(const std::wstring& file) {
    if (config::Config().silent) {
        fw::LogStep(L"damaged-files prompt for %ls: silent run, taken as No", file.c_str());
        return false;
    }
    // The language of every other window of the run.
    const PromptTexts& texts = TextsFor(ChoosePromptLanguage(config::Config().activeLanguage));
    std::wstring message = texts.text + file;
    int answer = ::MessageBoxW(::GetActiveWindow(), message.c_str(), texts.caption, MB_ICONERROR | MB_YESNO);
    // MessageBoxW returns 0 when it cannot show the box, for example with an owner window that is
    // no longer valid, so it is tried once more without an owner. A second 0 counts as No.
    if (answer == 0) answer = ::MessageBoxW(nullptr, message.c_str(), texts.caption, MB_ICONERROR | MB_YESNO);
    fw::LogStep(L"damaged-files prompt for %ls: answered %ls", file.c_str(),
                answer == IDYES ? L"Yes" : L"No");
    return answer == IDYES;
}

}  // namespace

void SendResultReport(int code, bool pumpMessages) {
    if (config::Config().noReport) {
        fw::LogStep(L"result report %d: not sent, reports are switched off", code);
        return;
    }
    std::wstring url = BuildResultReportUrl(code, ReportUrls());
    if (url.empty()) {
        fw::LogStep(L"result report %d: no page to request", code);
        return;
    }
    fw::LogStep(L"result report %d: %ls", code, url.c_str());
    SendUrlWithoutCallback(url, kResultReportWaitMs, pumpMessages);
}

void ShowDamagedFilesPrompt(const std::wstring& file) {
    // Asked before the report switches are read: they hold back the request, not the offer to
    // reinstall.
    bool reinstall = AskToReinstall(file);
    if (reinstall && !OpenSuiteDownloadPage()) fw::LogStep(L"damaged-files prompt: no download page opener");
    if (config::Config().noReport) {
        fw::LogStep(L"damaged-files report: not sent, reports are switched off");
        return;
    }
    if (ReadUserExperience() == 0) {
        fw::LogStep(L"damaged-files report: not sent, the user left the experience programme");
        return;
    }
    std::wstring url = BuildDamagedFilesReportUrl(ReportUrls().Base(), file, reinstall);
    if (url.empty()) {
        fw::LogStep(L"damaged-files report: %ls names no file", file.c_str());
        return;
    }
    fw::LogStep(L"damaged-files report: %ls", url.c_str());
    // The request's own 3 s deadline is looked at during progress calls, so this 4 s limit is what
    // bounds the wait for a silent server.
    SendUrlWithTimeout(url, kDamagedFilesReportWaitMs);
}

}  // namespace report
