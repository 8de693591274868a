/*
 * Runs the installer's main window from creation to close. OnCreate builds the controls, switches
 * the language and makes the start checks; only when these pass are the texts set and the window
 * centred and given its shadow. A failed check goes through CloseMainWindow, which reports the
 * code, destroys the window and ends the message loop. The shared phase_ picks the background and
 * decides whether RequestClose is obeyed, while button presses and the worker's progress both
 * arrive in OnCommand.
 */
#include "windows/main_dlg.h"

#include "config/installer_config.h"
#include "config/language.h"
#include "config/result_codes.h"
#include "framework/app_module.h"
#include "framework/center_window.h"
#include "framework/run_log.h"
#include "install/delta/delta_release.h"
#include "install/engine_database.h"
#include "install/interactive_worker.h"
#include "install/progress.h"
#include "install/switch/staging_area.h"
#include "report/report.h"
#include "resources/skin_image_ids.h"
#include "skin/dpi_scale.h"
#include "skin/message_box.h"
#include "skin/som_skin.h"
#include "system/os_version.h"
#include "windows/database_lines.h"
#include "windows/install_outcome.h"

namespace windows {
namespace {

using config::Config;
using config::GetInt;
using config::GetString;

constexpr COLORREF kWhite = 0xFFFFFF;
// Colours are 0x00BBGGRR; the equal parts of this grey hide the order, but another colour has to
// follow it.
constexpr COLORREF kInstallingColor = 0x505050;
constexpr int kInstallWidth = 236;
constexpr int kBannerTop = 68;
constexpr int kNameTop = 228;
constexpr int kDateTop = 247;
constexpr int kInstallTop = 312;
constexpr int kInstallingTop = 311;
constexpr int kCloseMargin = 10;

// A control 236 wide in a client area of 600 starts at (600 - 236) / 2 = 182. The control needs
// its final width first.
int CentredLeft(int clientWidth, const skin::CSomWnd& control) { return (clientWidth - control.Width()) / 2; }

}  // namespace

// Destroyed here while the members that OnDestroy uses still exist.
CMainDlg::~CMainDlg() { DestroyWindow(); }

fw::WindowClassInfo CMainDlg::GetWndClassInfo() const {
    fw::WindowClassInfo info;
    info.name = L"QTarvoInstallerClass";
    info.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return info;
}

HWND CMainDlg::Create() { return fw::CWindowImpl::Create(nullptr, nullptr, L"", kStyle, kExStyle); }

void CMainDlg::CloseMainWindow(int exitCode, config::ResultCode reportCode) {
    fw::LogStep(L"main window: closing, report code %d", reportCode);
    outcome_.code = reportCode;
    // Only failures are reported from here; a close with kResultOk sends nothing.
    if (reportCode != config::kResultOk) report::SendResultReport(reportCode);
    // The shadow goes first: a layered window left without the window it surrounds shows as a
    // black rectangle until it is destroyed.
    ShowShadow(false);
    shadow_.DestroyWindow();
    DestroyWindow();
    ::PostQuitMessage(exitCode);
    quitPosted_ = true;
}

bool CMainDlg::PreTranslateMessage(MSG* msg) {
    // The filter can still be called when the window is already gone.
    if (!IsWindow()) return false;
    // Only an Esc addressed to this window counts; one typed in another window of the thread falls
    // through.
    if (msg->hwnd == Handle() && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // Esc closes the window whenever its close button would (not while installing).
        if (close_.CanFocus() && !IsBusy()) {
            fw::LogStep(L"main window: Esc");
            RequestClose();
        }
        // Consumed even when closing is refused; otherwise IsDialogMessageW would turn Esc into an
        // IDCANCEL command.
        return true;
    }
    // Remembered before the key is handled, to tell afterwards whether the key moved the focus.
    skin::CSomWnd* focused = FocusWnd();
    if (TranslateKeyboard(*msg)) {
        // The key may have pressed a button that closed the window, so the window is checked
        // before its focus is announced.
        if (IsWindow() && FocusWnd() != focused) {
            readerFocus_ = nullptr;  // the keyboard took the reader along
            NotifyAccessible(EVENT_OBJECT_FOCUS, FocusWnd());
        }
        return true;
    }
    return ::IsDialogMessageW(Handle(), msg);
}

// --- creation --------------------------------------------------------------------------------

LRESULT CMainDlg::OnCreate(UINT, WPARAM, LPARAM, bool&) {
    loop_ = fw::Module().GetMessageLoop();
    if (loop_) loop_->AddMessageFilter(this);
    SetIcons();
    ::SetWindowTextW(Handle(), GetString(L"title").c_str());
    phase_ = Phase::kIdle;

    // Must come before the resize below, whose WM_SIZE runs Layout and positions these controls.
    CreateControls();
    ::SetWindowPos(Handle(), nullptr, 0, 0, skin::Scale(kMainWidth), skin::Scale(kMainHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Needed before SetTexts, which refreshes this panel too.
    if (!options_.IsWindow()) options_.Create(Handle());

    // Comes before the checks, whose messages are in this language, and before SetTexts, which
    // takes the rebuilt fonts.
    config::SwitchLanguage(Config().activeLanguage);
    // Returning -1 makes the window's creation fail. CloseMainWindow has already posted the quit
    // message by then.
    if (!RunStartChecks()) return -1;  // the window is gone already

    SetTexts();
    fw::CenterWindow(Handle());
    Layout();
    // Shown last, when the window has its final size and place.
    ShowShadow(true);
    fw::LogStep(L"main window: ready");
    return 0;
}

void CMainDlg::SetIcons() {
    HINSTANCE instance = fw::Module().Instance();
    // WM_SETICON does not hand the icon over to the window, so the handles are held in members for
    // as long as the window may draw them.
    bigIcon_.reset(
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_APPLICATION_ICON), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0)));
    // Loaded separately at the small size instead of letting the system shrink the big icon.
    smallIcon_.reset(static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_APPLICATION_ICON),
                                                     IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0)));
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
}

void CMainDlg::CreateControls() {
    skin::CSomSkin& skin = skin::Skin();
    close_.SetStrip(&skin.closeButton);
    close_.Create(this, skin::SomWndArgs().WithId(ID_MAIN_CLOSE).AutoSized());

    install_.SetBackground(&skin.largeButton);
    install_.SetCaptionColor(kWhite);
    install_.SetBold(true);
    // As high as its picture: a control taller than what is drawn would react below the button.
    install_.Create(this, skin::SomWndArgs()
                              .Sized(skin::Scale(kInstallWidth), skin.largeButton.FrameHeight())
                              .WithId(ID_MAIN_INSTALL));

    // The three labels start without text; SetTexts fills them once the language is known.
    nameLine_.SetColor(kWhite);
    nameLine_.Create(this, skin::SomWndArgs().AutoSized());
    dateLine_.SetColor(kWhite);
    dateLine_.Create(this, skin::SomWndArgs().AutoSized());
    installingLine_.SetColor(kInstallingColor);
    installingLine_.Create(this, skin::SomWndArgs().AutoSized().Hidden());

    progress_.Create(this, 0, IDB_PROGRESS_TRACK, IDB_PROGRESS_FILL);
    SetFocusWnd(&install_);  // Enter installs
}

// Returns false only after the window has been closed, so a caller must not touch the window then.
// Each failure shows its text first, while the window can still own the box. The exit code is 0 in
// every case; the reason travels in the report code.
bool CMainDlg::RunStartChecks() {
    install::CInstallProc* worker = install::InteractiveWorker();
    // Each condition is evaluated only when the ones before it passed.
    if (!sys::IsSupportedWindows()) {
        ShowError(L"ERROR_NOSUPPORTWIN2K");
        CloseMainWindow(0, config::kResultOldWindows);
        return false;
    }
    if (install::GetDatabaseState() == install::kInstalledDatabaseNewer) {
        ShowError(L"ERROR_NEWER_VERSION_INSTALLED");
        CloseMainWindow(0, config::kResultDatabaseNewer);
        return false;
    }
    // Only a delta release depends on files already installed, so a full one skips the lookup. Of
    // the possible fits only kNoBase is refused here.
    if (Config().deltaRelease &&
        install::FitOfRelease(nullptr, install::EngineRootOf(Config().suiteFolder)) ==
            install::DeltaFit::kNoBase) {
        ShowError(L"ERROR_DELTA_NO_BASE");
        CloseMainWindow(0, config::kResultNoDeltaBase);
        return false;
    }
    // The unpacking runs meanwhile: a failure that has already happened is seen here, a later
    // one by the result step.
    const config::ResultCode code = worker ? worker->ResultCode() : config::kResultNoWorker;
    // A missing worker counts as a failure as well: kResultNoWorker has no case in FailureTextKey
    // and gets the general failure text.
    if (code != config::kResultOk) {
        // The worker's own cause (a disk that filled while unpacking is not a permission
        // problem); a missing work folder is reported as the preparation failure it is.
        fw::LogStep(L"main window: worker code %d", code);
        const config::ResultCode reported =
            code == config::kResultBadFolderPath ? config::kResultCannotPrepare : code;
        fw::LogStep(L"main window: %ls", FailureTextKey(reported));
        ShowMessage(FailureText(reported), MB_OK | MB_ICONERROR);
        CloseMainWindow(0, reported);
        return false;
    }
    return true;
}

void CMainDlg::ShowError(const wchar_t* textKey) {
    // The key is logged instead of the text, so the log reads the same in every language.
    fw::LogStep(L"main window: %ls", textKey);
    ShowMessage(GetString(textKey), MB_OK | MB_ICONERROR);
}

void CMainDlg::ShowMessage(const std::wstring& text, UINT type) {
    skin::ShowSkinMessageBox(Handle(), GetInt(L"poplogo"), text, type, skin::GetMessageBoxCaptions().caption);
}

// --- texts and layout ------------------------------------------------------------------------

void CMainDlg::SetTexts() {
    // Each label gets its font, then its text, then its own Layout, so that its width is right
    // when the window's Layout centres it.
    install_.SetCaption(GetString(L"install"));
    // The language switch rebuilt the skin fonts: the labels take the new handles.
    installingLine_.SetFont(skin::SkinFont(skin::SkinFontId::kSmall));
    installingLine_.SetText(GetString(L"intstalling_text"));
    installingLine_.Layout();

    // An empty format or a payload without an engine gives two empty lines, and the labels then
    // show nothing.
    const DatabaseLines lines = MakeDatabaseLines(GetString(L"vdb_ver_format"), Config().payloadFlags,
                                                  Config().firstEngineTime, Config().secondEngineTime);
    nameLine_.SetFont(skin::SkinFont(skin::SkinFontId::kMedium));
    nameLine_.SetText(lines.name);
    nameLine_.Layout();
    dateLine_.SetFont(skin::SkinFont(skin::SkinFontId::kRegular));
    dateLine_.SetText(lines.date);
    dateLine_.Layout();
    fw::LogStep(L"main window: database \"%ls\" \"%ls\"", lines.name.c_str(), lines.date.c_str());

    // Called for its effect only: the picture of the new language is in the cache before the
    // redraw asks for it.
    Banner();
    options_.RefreshLanguage();
    // Centres everything again, because texts in another language have other widths.
    Layout();
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// Pictures are kept by image id, so languages that name the same id share one and switching back
// makes no new one. banners_ owns the picture; callers must not delete it.
skin::CSomBitmap* CMainDlg::Banner() {
    const int id = GetInt(L"image");
    auto found = banners_.find(id);
    if (found == banners_.end())
        found = banners_.emplace(id, std::make_unique<skin::CSomBitmap>(static_cast<uint32_t>(id))).first;
    return found->second.get();
}

void CMainDlg::Layout() {
    RECT client;
    ::GetClientRect(Handle(), &client);
    const int width = client.right;
    using skin::Scale;
    // Measured from the right edge: at 96 DPI, a button 20 wide in a client area of 600 starts at
    // 600 - 10 - 20 = 570.
    SetWndPos(&close_, width - Scale(kCloseMargin) - close_.Width(), Scale(kCloseMargin));
    SetWndPos(&nameLine_, CentredLeft(width, nameLine_), Scale(kNameTop));
    SetWndPos(&dateLine_, CentredLeft(width, dateLine_), Scale(kDateTop));
    SetWndPos(&install_, CentredLeft(width, install_), Scale(kInstallTop));
    SetWndPos(&installingLine_, CentredLeft(width, installingLine_), Scale(kInstallingTop));
}

LRESULT CMainDlg::OnSize(UINT, WPARAM, LPARAM, bool& handled) {
    // Can also run inside OnCreate, before the texts are set; Layout only moves controls and may
    // be repeated freely.
    Layout();
    handled = false;
    return 0;
}

void CMainDlg::DrawBackground(HDC dc, const RECT*) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    // The comparison below relies on the order of the Phase values: those from kInstalling on use
    // the main background, those before it the dialog background. A new phase has to be inserted
    // with that in mind.
    skin::CSomSkin& skin = skin::Skin();
    (phase_ >= Phase::kInstalling ? skin.mainBackground : skin.dialogBackground)
        .Draw(dc, 0, 0, client.right, client.bottom, 0);
    // Placed by the width of skin.picture, not the banner's own, so banners of different widths
    // share the same left edge.
    if (skin::CSomBitmap* banner = Banner())
        banner->DrawFrame(dc, client.right / 2 - skin.picture.FrameWidth() / 2, skin::Scale(kBannerTop), 0);
}

// --- commands --------------------------------------------------------------------------------

LRESULT CMainDlg::OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // The high word is the notification code, 0 for a plain click. Progress messages must carry 0
    // there too, or they are dropped.
    if (HIWORD(wParam) != 0) return 0;
    switch (LOWORD(wParam)) {
        case ID_MAIN_CLOSE:
            fw::LogStep(L"main window: close pressed");
            RequestClose();
            break;
        case ID_MAIN_INSTALL:
            fw::LogStep(L"main window: install pressed");
            StartInstallation();
            break;
        case install::ID_INSTALL_PROGRESS:
            // One lParam carries both progress values, 16 bits each, so neither can exceed 65535.
            OnProgress(LOWORD(lParam), HIWORD(lParam));
            break;
        default:
            break;
    }
    return 0;
}

// --- window messages -------------------------------------------------------------------------

LRESULT CMainDlg::OnClose(UINT, WPARAM, LPARAM, bool&) {
    // Not passed on to default handling, which would destroy the window even in the middle of an
    // installation.
    RequestClose();
    return 0;
}

void CMainDlg::RequestClose() {
    switch (phase_) {
        case Phase::kIdle:
            // Leaving before anything was installed is no failure: kResultOk makes CloseMainWindow
            // skip the report.
            CloseMainWindow(0, config::kResultOk);
            break;
        case Phase::kFinished:
            // The finishing step is on the stack: it ends the window once the suite is started.
            fw::LogStep(L"main window: finished state closed");
            // The window disappears at once for the user, and setting the event cuts short a wait
            // on it. The window is not destroyed here, since the step still running needs to
            // return to it.
            PutOutOfSight();
            if (skipFinishWait_) ::SetEvent(skipFinishWait_.get());
            break;
        // Every phase other than idle and finished refuses, so a newly added phase cannot be
        // closed until it gets a case.
        default:
            fw::LogStep(L"main window: close refused while installing");
            break;
    }
}

LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    // Runs however the window ends, so a refused start also cancels the unpacking that is already
    // going on. There may be no worker at all.
    if (install::CInstallProc* worker = install::InteractiveWorker()) worker->CancelInstall();
    if (loop_) loop_->RemoveMessageFilter(this);
    loop_ = nullptr;
    options_.DestroyWindow();
    // CloseMainWindow has already done this on its own path; this call serves the other ways out,
    // such as the destructor.
    shadow_.DestroyWindow();
    accessible_.Disconnect();
    handled = false;
    return 0;
}

// Lets the user drag the window by its client area: the command acts as if the caption had been
// grabbed, and the call returns when the move ends.
LRESULT CMainDlg::OnLButtonDown(UINT, WPARAM, LPARAM, bool&) {
    ::SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    return 0;
}

}  // namespace windows
