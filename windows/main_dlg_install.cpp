// The main window's installation: the start (target check, self-protection, the worker's
// start command), the progress display, and the outcome said when the worker reaches its
// scale.
#include "config/folder_checks.h"
#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/interactive_worker.h"
#include "install/progress.h"
#include "install/switch/restart_pending.h"
#include "skin/dpi_scale.h"
#include "system/os_version.h"
#include "system/self_protection.h"
#include "windows/finish_update.h"
#include "windows/install_outcome.h"
#include "windows/main_dlg.h"

namespace windows {
namespace {

using config::Config;
using config::GetString;

constexpr int kProgressTop = 270;
constexpr DWORD kResultDelayMs = 200;
// The check lists the archives and reads the installed files: seconds at most.
constexpr DWORD kCurrentCheckWaitMs = 60000;

// The installing line's look, for the text that replaces "Installing..." at the end.
std::wstring InstallingLineMarkup(const std::wstring& text) {
    return L"{&#font=5}{&#color=0x505050}" + text + L"{&#/color}";
}

// A message text as one line: its "\n" breaks become spaces.
std::wstring OneLine(std::wstring text) {
    for (size_t at = text.find(L"\\n"); at != std::wstring::npos; at = text.find(L"\\n", at)) {
        text.replace(at, 2, L" ");
        if (at > 0 && text[at - 1] == L' ') text.erase(at, 1);
    }
    return text;
}

}  // namespace

void CMainDlg::StartInstallation() {
    if (phase_ != Phase::kIdle) return;  // a second press while the worker runs would start it twice
    options_.CheckTargetDrive(true);
    if (options_.CheckState() != 0) {
        CloseMainWindow(0, config::kResultOk);
        return;
    }

    // The tool runs while the window keeps answering (the wait dispatches its messages):
    // nothing may be pressed meanwhile, and the window stays as it is. A release installed
    // already needs no lift: the worker only says it is done.
    const std::wstring& suite = Config().suiteFolder;
    install::CInstallProc* worker = install::InteractiveWorker();
    phase_ = Phase::kLifting;
    install_.Enable(false);
    close_.Enable(false);
    const bool current = worker && worker->WaitForCurrentCheck(kCurrentCheckWaitMs);
    if (!IsWindow()) return;
    const bool lifted = current || !sys::NeedsSelfProtectionLift() ||
                        sys::LiftSelfProtection(suite) != sys::SelfProtectionLift::kFailed;
    if (!IsWindow()) return;
    phase_ = Phase::kIdle;
    install_.Enable(true);
    close_.Enable(true);
    if (!lifted) {
        fw::LogStep(L"main window: self-protection not lifted");
        CloseMainWindow(0, config::kResultSelfProtectionLiftFailed);
        return;
    }

    if (!config::IsWritableFolder(suite)) {
        ShowError(L"ERROR_NOTWRITEABLE");
        return;
    }

    phase_ = Phase::kInstalling;
    if (!worker || !worker->StartInstall(Handle(), suite.c_str())) {
        // No progress would ever come: the window would wait with its close button disabled.
        fw::LogStep(L"main window: the worker did not take the start command");
        phase_ = Phase::kIdle;
        ShowMessage(FailureText(config::kResultFileMissing), MB_OK | MB_ICONERROR);
        CloseMainWindow(0, config::kResultFileMissing);
        return;
    }
    fw::LogStep(L"main window: installation started in \"%ls\"", suite.c_str());
    EnterInstallingState();
}

void CMainDlg::EnterInstallingState() {
    BeginDeferPaint();
    close_.Enable(false);
    close_.Show(false);
    if (options_.IsWindow()) ::ShowWindow(options_.Handle(), SW_HIDE);
    install_.Show(false);
    nameLine_.Show(false);
    dateLine_.Show(false);
    installingLine_.Show(true);
    progress_.Place(0, skin::Scale(kProgressTop));
    progress_.ShowBar(true);
    SetFocusWnd(nullptr);
    EndDeferPaint();
    ::SetWindowPos(Handle(), nullptr, 0, 0, skin::Scale(kMainWidth), skin::Scale(kMainHeightInstalling),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    // Install, which had the focus, is gone: a reader follows to the progress, which stays.
    MoveReaderFocus(&progress_.Track());
}

void CMainDlg::OnProgress(unsigned value, unsigned scale) {
    if (scale == 0) return;
    const unsigned percent = static_cast<unsigned>(static_cast<double>(value) / scale * 100.0);
    fw::LogStep(L"main window: progress %u/%u, %u%%", value, scale, percent);
    progress_.SetPercent(percent);
    NotifyAccessible(EVENT_OBJECT_VALUECHANGE, &progress_.Track());
    if (value == scale) ::SetTimer(Handle(), IDT_INSTALL_RESULT, kResultDelayMs, nullptr);
}

LRESULT CMainDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != IDT_INSTALL_RESULT) {
        handled = false;
        return 0;
    }
    ::KillTimer(Handle(), IDT_INSTALL_RESULT);
    // Once: a later progress at the scale while the outcome is being said changes nothing.
    if (phase_ == Phase::kIdle || phase_ == Phase::kInstalling) OnInstallResult();
    return 0;
}

void CMainDlg::OnInstallResult() {
    install::CInstallProc* worker = install::InteractiveWorker();
    const config::ResultCode code = worker ? worker->ResultCode() : config::kResultNoWorker;
    fw::LogStep(L"main window: worker result %d", code);
    if (code == config::kResultOk) {
        // Found installed already: nothing changed, and like any such run it is not reported.
        const bool current = worker->FoundCurrent();
        outcome_.did = current ? MainWindowOutcome::Did::kFoundCurrent : MainWindowOutcome::Did::kInstalled;
        const bool restartPending = !install::PendingEngineReplacements(Config().suiteFolder).empty();
        ShowFinishedState(restartPending);
        skipFinishWait_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        FinishUpdate(skipFinishWait_.get(), !current);
        if (IsWindow()) CloseMainWindow(0, config::kResultOk);
        return;
    }
    // Every failure is said: the worker's cause in the window and in its box, then reported.
    const std::wstring text = FailureText(code);
    fw::LogStep(L"main window: failed, %ls", FailureTextKey(code));
    SayOutcome(OneLine(text));
    ShowMessage(text, MB_OK | MB_ICONERROR);
    phase_ = Phase::kIdle;
    CloseMainWindow(0, code);
}

void CMainDlg::ShowFinishedState(bool restartPending) {
    phase_ = Phase::kFinished;
    const wchar_t* key = FinishedTextKey(restartPending);
    BeginDeferPaint();
    // Which databases of which date are now installed, and that the window may be left.
    nameLine_.Show(true);
    dateLine_.Show(true);
    close_.Show(true);
    close_.Enable(true);
    SetFocusWnd(&close_);
    EndDeferPaint();
    SayOutcome(GetString(key));
    fw::LogStep(L"main window: finished, %ls", key);
}

void CMainDlg::SayOutcome(const std::wstring& text) {
    outcomeSaid_ = true;
    installingLine_.SetText(InstallingLineMarkup(text));
    installingLine_.Layout();
    Layout();
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    fw::LogStep(L"main window: says \"%ls\"", text.c_str());
    MoveReaderFocus(&installingLine_);
    NotifyAccessible(EVENT_SYSTEM_ALERT, &installingLine_);
}

}  // namespace windows
