#include "app/session.h"

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/admin_box.h"
#include "app/command_line.h"
#include "app/elevation.h"
#include "app/foreground.h"
#include "app/instance_guard.h"
#include "app/result_record.h"
#include "app/rollback_branch.h"
#include "app/silent_branch.h"
#include "app/verify_branch.h"
#include "config/installer_config.h"
#include "config/language.h"
#include "config/result_codes.h"
#include "config/suite_info.h"
#include "config/suite_library.h"
#include "framework/app_module.h"
#include "framework/gdiplus_flat.h"
#include "framework/run_log.h"
#include "install/interactive_worker.h"
#include "install/suite_control/suite_services.h"
#include "install/switch/restart_pending.h"
#include "install/switch/switch_recovery.h"
#include "report/launch_hooks.h"
#include "skin/message_box.h"
#include "skin/skin_fonts.h"
#include "system/launch.h"
#include "system/system_library.h"
#include "system/window_lookup.h"
#include "traylink/tray_link.h"
#include "windows/main_window.h"

namespace app {
namespace {

using config::Config;
using config::GetInt;
using config::GetString;

constexpr wchar_t kInstallerWindowClass[] = L"QTarvoInstallerClass";

void SetupSkinFontsForLanguage() { skin::SetupSkinFonts(config::PickInterfaceFont(GetString(L"font"))); }

// The configuration layer reaches the skin and the engine only through what is registered here.
void RegisterLowerLayerHooks() {
    config::SetSelfProtectionTrustQuery(install::QuerySelfProtectionTrust);
    config::SetLanguageHooks(
        {skin::ChooseInstalledFace, skin::SetupSkinFonts, [](const config::MessageBoxCaptionTexts& t) {
             skin::MessageBoxCaptions captions;
             captions.caption = t.caption;
             std::copy(std::begin(t.buttons), std::end(t.buttons), std::begin(captions.buttons));
             skin::SetMessageBoxCaptions(captions);
         }});
    report::SetTrustCheck(sys::IsLaunchAllowed);
    report::SetDownloadPageOpener(sys::OpenDownloadPage);
}

// The box shown when a guard is held by someone else; brings our other window forward. It
// comes before the start-up loads gdiplus.dll, so it loads the library itself: the box is
// drawn from the skin images like every other.
void ShowAlreadyRunningBox(const wchar_t* textKey, HWND owner) {
    if (!sys::LoadSystemLibraryForProcess(L"gdiplus.dll"))
        fw::LogStep(L"gdiplus.dll cannot be loaded for the already-running box (error %lu)",
                    ::GetLastError());
    fw::GdiplusScope gdiplus;
    SetupSkinFontsForLanguage();
    skin::MessageBoxCaptions captions;
    captions.caption = GetString(L"title");
    captions.buttons[IDOK] = GetString(L"IDOK");
    captions.buttons[IDCANCEL] = GetString(L"IDCANCEL");
    skin::SetMessageBoxCaptions(captions);
    skin::ShowSkinMessageBox(owner, GetInt(L"poplogo"), GetString(textKey), MB_OK, GetString(L"title"));
    if (HWND other = sys::FindWindowByClassOnThread(kInstallerWindowClass)) BringWindowToForeground(other);
}

void SetInteractiveCaptions() {
    skin::MessageBoxCaptions captions;
    captions.caption = GetString(L"title");
    captions.buttons[IDYES] = GetString(L"IDOK");
    captions.buttons[IDNO] = GetString(L"gotoweb");
    skin::SetMessageBoxCaptions(captions);
}

// outcome gets what the run did, for the record (the exit code stays 0).
config::ResultCode RunInteractiveBranch(int showCommand, windows::MainWindowOutcome& outcome) {
    fw::GdiplusScope gdiplus;
    Config().showSuite = true;
    SetupSkinFontsForLanguage();
    SetInteractiveCaptions();

    config::ResultCode result = config::kResultOk;
    if (Config().suiteInstalled) {
        if (!install::StartInteractiveWorker()) {
            fw::LogStep(L"installation worker cannot be created: exit %d", config::kResultNoWorker);
            ::ExitProcess(config::kResultNoWorker);
        }
        // The window's loop ends with 0 whatever the outcome.
        result = static_cast<config::ResultCode>(windows::RunMainWindow(showCommand, &outcome));
    } else {
        fw::LogStep(L"interactive: suite not installed, offering its web page");
        outcome.code = config::kResultSuiteNotInstalled;
        int answer = skin::ShowSkinMessageBox(nullptr, GetInt(L"poplogo"),
                                              GetString(L"ERROR_NEED_INSTALL_MAIN_PRODUCT"), MB_YESNO,
                                              GetString(L"title"));
        if (answer == IDNO) sys::OpenUrl(GetString(L"product_link"));
    }
    return result;
}

// What an interactive run that ended well did, for the record.
RunOutcome OutcomeOfWindow(const windows::MainWindowOutcome& window) {
    switch (window.did) {
        case windows::MainWindowOutcome::Did::kInstalled:
            return RunOutcome::kInstalled;
        case windows::MainWindowOutcome::Did::kFoundCurrent:
            return RunOutcome::kCurrent;
        case windows::MainWindowOutcome::Did::kNothing:
            break;
    }
    return RunOutcome::kNone;
}

void ApplySwitches(const CCommandLine& switches) {
    std::wstring value;
    if (switches.Lookup(L"s", value)) Config().silent = true;
    if (switches.Lookup(L"show", value)) Config().showSuite = true;
    if (switches.Lookup(L"src", value)) Config().sourcePath = value;
    if (switches.Lookup(L"noreport", value)) Config().noReport = true;
}

// The administrators' switches that change how the run ends rather than what it installs.
struct AdminSwitches {
    bool help = false;        // "/?" or "/help": the switch list, nothing else
    bool verify = false;      // "/verify": check, change nothing
    bool rebootCode = false;  // "/rebootcode": 3010 for a success that needs a restart
};

AdminSwitches ReadAdminSwitches(const CCommandLine& switches) {
    std::wstring value;
    AdminSwitches admin;
    admin.help = switches.Lookup(L"?", value) || switches.Lookup(L"help", value);
    admin.verify = switches.Lookup(L"verify", value);
    admin.rebootCode = switches.Lookup(L"rebootcode", value);
    return admin;
}

// Whether engine files wait for the next restart; the step log names them.
bool IsRestartPending() {
    const std::vector<std::wstring> pending = install::PendingEngineReplacements(Config().suiteFolder);
    for (const std::wstring& file : pending)
        fw::LogStep(L"restart needed: %ls is replaced at the next restart", file.c_str());
    return !pending.empty();
}

// The end of a run that got past its guards: the restart code if asked for, the record (of
// recorded when that differs from the exit code, as an interactive run's outcome does).
// endedWell says what a run that ended well did.
config::ResultCode FinishRun(config::ResultCode result, const AdminSwitches& admin,
                             config::ResultCode recorded = config::kResultOk,
                             RunOutcome endedWell = RunOutcome::kInstalled) {
    const bool restartPending = IsRestartPending();
    if (restartPending && admin.rebootCode && result == config::kResultOk) {
        fw::LogStep(L"restart needed: exit %d in place of %d", config::kResultRestartRequired, result);
        result = config::kResultRestartRequired;
    }
    const config::ResultCode recordedCode = recorded != config::kResultOk ? recorded : result;
    WriteResultRecord(CollectResultRecord(recordedCode, OutcomeOf(recordedCode, endedWell), restartPending));
    return result;
}

// The log switch is looked at before anything else so that every later step can be logged.
void OpenLogIfAsked(const wchar_t* commandLine) {
    CCommandLine switches;
    std::wstring path;
    if (switches.Parse(commandLine, L':') && switches.Lookup(L"log", path) && !path.empty())
        fw::OpenRunLog(path);
}

// Whether /verify was given, known before the suite detection so that a check stores nothing.
bool IsVerifyRun(const wchar_t* commandLine) {
    CCommandLine switches;
    std::wstring value;
    return switches.Parse(commandLine, L':') && switches.Lookup(L"verify", value);
}

}  // namespace

config::ResultCode RunSession(HINSTANCE instance, const wchar_t* commandLine, int showCommand) {
    sys::RestrictDllSearchToSystem();
    OpenLogIfAsked(commandLine);
    fw::LogStep(L"start: %ls", ::GetCommandLineW());

    RegisterLowerLayerHooks();
    config::DetectSuite(!IsVerifyRun(commandLine));
    if (!Config().Load()) {
        fw::LogStep(L"language %ls has no section: exit %d", Config().language.c_str(),
                    config::kResultNoLanguageSection);
        return config::kResultNoLanguageSection;
    }
    fw::LogStep(L"language %ls, suite folder \"%ls\"", Config().activeLanguage.c_str(),
                Config().suiteFolder.c_str());

    CCommandLine switches;
    if (switches.Parse(commandLine, L':') && !switches.Empty()) ApplySwitches(switches);
    const bool silent = Config().silent;
    fw::LogStep(L"switches: silent=%d show=%d src=\"%ls\"", silent, Config().showSuite,
                Config().sourcePath.c_str());
    const AdminSwitches admin = ReadAdminSwitches(switches);
    if (admin.help) {
        // Silent: nothing to show to anyone, so nothing is done at all.
        fw::LogStep(L"help: %ls", silent ? L"ignored in a silent run" : L"switch list shown");
        if (!silent)
            ShowAdminBox(config::GetStringOrEnglish(L"HELP_SWITCHES") + L"\\n\\n" +
                         config::GetStringOrEnglish(L"HELP_CODES"));
        return config::kResultOk;
    }
    fw::LogStep(L"switches: verify=%d rebootcode=%d noreport=%d", admin.verify, admin.rebootCode,
                Config().noReport);

    fw::UniqueHandleNull ownGuard = TakeGuard(kOwnGuardName);
    if (!ownGuard) {
        fw::LogStep(L"guard %ls is held: exit %d", kOwnGuardName, config::kResultAlreadyRunning);
        if (!silent) ShowAlreadyRunningBox(L"ERROR_EXIST_MYSELF", nullptr);
        return config::kResultAlreadyRunning;
    }
    if (!TakeGuard(kSuiteInstallerGuardName)) {  // only a probe: released at once when taken
        fw::LogStep(L"guard %ls is held: exit %d", kSuiteInstallerGuardName, config::kResultAlreadyRunning);
        if (!silent) ShowAlreadyRunningBox(L"ERROR_OTHER_INSTALLER_EXIST", ::GetDesktopWindow());
        return config::kResultAlreadyRunning;
    }
    fw::LogStep(L"guards taken");

    if (!sys::LoadSystemLibraryForProcess(L"gdiplus.dll")) {
        fw::LogStep(L"gdiplus.dll cannot be loaded: exit %d", config::kResultNoGdiPlus);
        if (!silent)
            ::MessageBoxW(nullptr, GetString(L"ERROR_CNNOGDIPLUS").c_str(), GetString(L"title").c_str(),
                          MB_OK);
        return admin.verify ? config::kResultNoGdiPlus : FinishRun(config::kResultNoGdiPlus, admin);
    }

    ::CoInitialize(nullptr);
    ::OleInitialize(nullptr);

    if (IsElevationNeeded()) {
        fw::LogStep(L"not elevated: exit %d", config::kResultNotElevated);
        ownGuard.reset();
        if (!silent)
            RelaunchElevated(GetString(L"UAC_TITLE"), GetString(L"UAC_ELEVATION_FAILED_MESSAGE"), true);
        return config::kResultNotElevated;
    }

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    fw::Module().Init(instance);
    traylink::StartTrayLink();

    // Before anything touches the engine folder: a switch a killed run left is settled. A check
    // changes nothing, so it leaves that to the next run that installs.
    if (Config().suiteInstalled && !admin.verify) install::RecoverInterruptedSwitch(Config().suiteFolder);

    std::wstring rollbackValue;
    const bool rollback = switches.Lookup(L"rollback", rollbackValue);
    windows::MainWindowOutcome window;
    bool current = false;
    config::ResultCode result = admin.verify ? RunVerifyBranch(silent)
                                : rollback   ? RunRollbackBranch()
                                : silent     ? RunSilentBranch(ownGuard, current)
                                             : RunInteractiveBranch(showCommand, window);
    const RunOutcome endedWell = rollback ? RunOutcome::kRolledBack
                                 : silent ? (current ? RunOutcome::kCurrent : RunOutcome::kInstalled)
                                          : OutcomeOfWindow(window);

    // Teardown, the same for both branches.
    traylink::StopTrayLink();
    ownGuard.reset();
    if (!silent && !rollback) install::StopInteractiveWorker();
    fw::Module().Term();
    ::OleUninitialize();
    ::CoUninitialize();
    if (!admin.verify) result = FinishRun(result, admin, window.code, endedWell);  // a check leaves no record
    fw::LogStep(L"exit %d", result);
    return result;
}

}  // namespace app
