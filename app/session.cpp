#include "app/session.h"

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "app/command_line.h"
#include "app/elevation.h"
#include "app/exit_codes.h"
#include "app/foreground.h"
#include "framework/gdiplus_flat.h"
#include "app/instance_guard.h"
#include "app/rollback_branch.h"
#include "app/silent_branch.h"
#include "config/installer_config.h"
#include "config/language.h"
#include "config/suite_library.h"
#include "config/suite_info.h"
#include "framework/app_module.h"
#include "framework/run_log.h"
#include "install/interactive_worker.h"
#include "install/suite_services.h"
#include "install/switch_recovery.h"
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
    config::SetLanguageHooks({skin::ChooseInstalledFace, skin::SetupSkinFonts, [](const config::MessageBoxCaptionTexts& t) {
                                  skin::MessageBoxCaptions captions;
                                  captions.caption = t.caption;
                                  std::copy(std::begin(t.buttons), std::end(t.buttons), std::begin(captions.buttons));
                                  skin::SetMessageBoxCaptions(captions);
                              }});
    report::SetTrustCheck(sys::IsLaunchAllowed);
    report::SetDownloadPageOpener(sys::OpenDownloadPage);
}

// The box shown when a guard is held by someone else; brings our other window forward.
void ShowAlreadyRunningBox(const wchar_t* textKey, HWND owner) {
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

int RunInteractiveBranch(int showCommand) {
    fw::GdiplusScope gdiplus;
    Config().showSuite = true;
    SetupSkinFontsForLanguage();
    SetInteractiveCaptions();

    int result = kExitOk;
    if (Config().suiteInstalled) {
        if (!install::StartInteractiveWorker()) {
            fw::LogStep(L"installation worker cannot be created: exit %d", kExitNoWorker);
            ::ExitProcess(kExitNoWorker);
        }
        result = windows::RunMainWindow(showCommand);
    } else {
        fw::LogStep(L"interactive: suite not installed, offering its web page");
        int answer = skin::ShowSkinMessageBox(nullptr, GetInt(L"poplogo"), GetString(L"ERROR_NEED_INSTALL_MAIN_PRODUCT"),
                                              MB_YESNO, GetString(L"title"));
        if (answer == IDNO) sys::OpenUrl(GetString(L"product_link"));
    }
    return result;
}

void ApplySwitches(const CCommandLine& switches) {
    std::wstring value;
    if (switches.Lookup(L"s", value)) Config().silent = true;
    if (switches.Lookup(L"show", value)) Config().showSuite = true;
    if (switches.Lookup(L"src", value)) Config().sourcePath = value;
}

// The log switch is looked at before anything else so that every later step can be logged.
void OpenLogIfAsked(const wchar_t* commandLine) {
    CCommandLine switches;
    std::wstring path;
    if (switches.Parse(commandLine, L':') && switches.Lookup(L"log", path) && !path.empty())
        fw::OpenRunLog(path);
}

}  // namespace

int RunSession(HINSTANCE instance, const wchar_t* commandLine, int showCommand) {
    sys::RestrictDllSearchToSystem();
    OpenLogIfAsked(commandLine);
    fw::LogStep(L"start: %ls", ::GetCommandLineW());

    RegisterLowerLayerHooks();
    config::DetectSuite();
    if (!Config().Load()) {
        fw::LogStep(L"language %ls has no section: exit %d", Config().language.c_str(), kExitNoLanguageSection);
        return kExitNoLanguageSection;
    }
    fw::LogStep(L"language %ls, suite folder \"%ls\"", Config().activeLanguage.c_str(), Config().suiteFolder.c_str());

    CCommandLine switches;
    if (switches.Parse(commandLine, L':') && !switches.Empty()) ApplySwitches(switches);
    const bool silent = Config().silent;
    fw::LogStep(L"switches: silent=%d show=%d src=\"%ls\"", silent, Config().showSuite, Config().sourcePath.c_str());

    fw::UniqueHandleNull ownGuard = TakeGuard(kOwnGuardName);
    if (!ownGuard) {
        fw::LogStep(L"guard %ls is held: exit %d", kOwnGuardName, kExitAlreadyRunning);
        if (!silent) ShowAlreadyRunningBox(L"ERROR_EXIST_MYSELF", nullptr);
        return kExitAlreadyRunning;
    }
    if (!TakeGuard(kSuiteInstallerGuardName)) {  // only a probe: released at once when taken
        fw::LogStep(L"guard %ls is held: exit %d", kSuiteInstallerGuardName, kExitAlreadyRunning);
        if (!silent) ShowAlreadyRunningBox(L"ERROR_OTHER_INSTALLER_EXIST", ::GetDesktopWindow());
        return kExitAlreadyRunning;
    }
    fw::LogStep(L"guards taken");

    if (!sys::LoadSystemLibrary(L"gdiplus.dll")) {
        fw::LogStep(L"gdiplus.dll cannot be loaded: exit %d", kExitNoGdiPlus);
        if (!silent) ::MessageBoxW(nullptr, GetString(L"ERROR_CNNOGDIPLUS").c_str(), GetString(L"title").c_str(), MB_OK);
        return kExitNoGdiPlus;
    }

    ::CoInitialize(nullptr);
    ::OleInitialize(nullptr);

    if (IsElevationNeeded()) {
        fw::LogStep(L"not elevated: exit %d", kExitNotElevated);
        ownGuard.reset();
        if (!silent) RelaunchElevated(GetString(L"UAC_TITLE"), GetString(L"UAC_ELEVATION_FAILED_MESSAGE"), true);
        return kExitNotElevated;
    }

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    fw::Module().Init(instance);
    traylink::StartTrayLink();

    // Before anything touches the engine folder: a switch a killed run left is settled.
    if (Config().suiteInstalled) install::RecoverInterruptedSwitch(Config().suiteFolder);

    std::wstring rollbackValue;
    const bool rollback = switches.Lookup(L"rollback", rollbackValue);
    int result = rollback ? RunRollbackBranch() : silent ? RunSilentBranch(ownGuard) : RunInteractiveBranch(showCommand);

    // Teardown, the same for both branches.
    traylink::StopTrayLink();
    ownGuard.reset();
    if (!silent && !rollback) install::StopInteractiveWorker();
    fw::Module().Term();
    ::OleUninitialize();
    ::CoUninitialize();
    fw::LogStep(L"exit %d", result);
    return result;
}

}  // namespace app
