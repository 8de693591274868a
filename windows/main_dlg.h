#pragma once
// The window of an interactive run: the database this program carries, an Install button
// and a close button; on Install it checks the target, lifts the suite's self-protection,
// starts the process-wide worker and turns into a progress display; when the worker reaches
// its scale it says the outcome (the databases now installed, a restart needed, or the
// failure's text), reports it, restarts the suite after a success and closes. Its message
// loop always ends with 0. Entry thread only.
#include <windows.h>

#include <map>
#include <memory>

#include "config/result_codes.h"
#include "framework/message_loop.h"
#include "framework/message_map.h"
#include "framework/unique_handle.h"
#include "framework/window_impl.h"
#include "skin/controls_accessible.h"
#include "skin/shadow.h"
#include "skin/som_bitmap.h"
#include "skin/som_button3.h"
#include "skin/som_button4.h"
#include "skin/som_text_wnd.h"
#include "skin/som_wnd_manager.h"
#include "skin/two_layer_progress_bar.h"
#include "windows/config_dlg.h"
#include "windows/main_window.h"

namespace windows {

constexpr WORD ID_MAIN_CLOSE = 8;
constexpr WORD ID_MAIN_INSTALL = 5000;
constexpr UINT_PTR IDT_INSTALL_RESULT = 1001;
// At 96 DPI; drawn at skin::Scale of these.
constexpr int kMainWidth = 552;
constexpr int kMainHeight = 378;
constexpr int kMainHeightInstalling = 366;

class CMainDlg : public fw::CWindowImpl,
                 public skin::CSomWndManager,
                 public fw::CMessageFilter,
                 public skin::IAccessibleItems {
public:
    static constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;

    // A text button with an icon strip that follows its state (windows/icon_button.h).
    class CIconButton;

    ~CMainDlg() override;

    // Without a parent, at the default position. Null when the window could not be made or
    // closed itself while it was being made (a failed start check); QuitPosted tells which.
    HWND Create();
    bool QuitPosted() const { return quitPosted_; }

    // Sends reportCode when it is not kResultOk, destroys the window and ends the loop with
    // exitCode.
    void CloseMainWindow(int exitCode, config::ResultCode reportCode);
    // What the window ended with: its report code and, after kResultOk, what it did.
    MainWindowOutcome Outcome() const { return outcome_; }

    // Idle, then checking the target (the self-protection tool runs), installing, and the
    // finished state that says the outcome of a success while the suite is started again.
    enum class Phase { kIdle, kLifting, kInstalling, kFinished };
    Phase CurrentPhase() const { return phase_; }

    bool PreTranslateMessage(MSG* msg) override;
    void DrawBackground(HDC dc, const RECT* rect) override;
    std::vector<skin::AccessibleItem> AccessibleItems() override;
    // What a reader is on: the progress while installing, the outcome text once finished,
    // until the keyboard moves the focus; otherwise the focused button.
    skin::CSomWnd* FocusedControl() override { return readerFocus_ ? readerFocus_ : FocusWnd(); }

    BEGIN_MSG_MAP(CMainDlg)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_OPTIONS_PANEL_SHOWN, OnOptionsPanelShown)
    MESSAGE_HANDLER(WM_GETOBJECT, OnGetObject)
    END_MSG_MAP()

    bool IsBusy() const { return phase_ == Phase::kLifting || phase_ == Phase::kInstalling; }
    const skin::CSomButton3& CloseButton() const { return close_; }
    const skin::CSomButton4& InstallButton() const { return install_; }
    const skin::CSomTextWnd& NameLine() const { return nameLine_; }
    const skin::CSomTextWnd& DateLine() const { return dateLine_; }
    const skin::CSomTextWnd& InstallingLine() const { return installingLine_; }
    const skin::C2LayerProgressBar& ProgressBar() const { return progress_; }
    const CConfigDlg& OptionsPanel() const { return options_; }
    const skin::CShadow& Shadow() const { return shadow_; }

protected:
    fw::WindowClassInfo GetWndClassInfo() const override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnClose(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnShowWindow(UINT, WPARAM wParam, LPARAM, bool& handled);
    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool&);
    LRESULT OnOptionsPanelShown(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnGetObject(UINT, WPARAM wParam, LPARAM lParam, bool& handled);
    // Tells accessibility clients that something of control changed (EVENT_OBJECT_...).
    void NotifyAccessible(DWORD event, const skin::CSomWnd* control);
    // Moves what a reader is on to control and says so.
    void MoveReaderFocus(skin::CSomWnd* control);

    void SetIcons();
    void CreateControls();
    // The start checks; false when one failed (its message shown, the window closing).
    bool RunStartChecks();
    void SetTexts();
    void Layout();
    void StartInstallation();
    void EnterInstallingState();
    void OnProgress(unsigned value, unsigned scale);
    void OnInstallResult();
    // After a success, while the report and the suite's start are waited for: the databases
    // now installed and the completion or restart text, with a close button.
    void ShowFinishedState(bool restartPending);
    // The installing line says text and a reader is told (an alert on it).
    void SayOutcome(const std::wstring& text);
    // Esc, Alt+F4 and the close button: closes when idle; once finished, hides the window
    // and stops the wait for the suite (which is still started); refused otherwise.
    void RequestClose();
    void ShowError(const wchar_t* textKey);
    void ShowMessage(const std::wstring& text, UINT type);
    void ShowShadow(bool visible);
    // Gone from the screen at once while the window still runs (moved off the desktop: hiding
    // would wait for the window manager under Wine).
    void PutOutOfSight();
    void PlaceShadow();
    skin::CSomBitmap* Banner();

    Phase phase_ = Phase::kIdle;
    MainWindowOutcome outcome_;
    bool quitPosted_ = false;
    fw::UniqueHandleNull skipFinishWait_;  // set when the finished state is closed
    skin::CSomWnd* readerFocus_ = nullptr;
    bool outcomeSaid_ = false;  // the installing line no longer names the progress
    fw::CMessageLoop* loop_ = nullptr;
    fw::UniqueIcon bigIcon_;
    fw::UniqueIcon smallIcon_;
    skin::CSomButton3 close_;
    skin::CSomButton4 install_;
    skin::CSomTextWnd nameLine_;
    skin::CSomTextWnd dateLine_;
    skin::CSomTextWnd installingLine_;
    skin::C2LayerProgressBar progress_;
    std::map<int, std::unique_ptr<skin::CSomBitmap>> banners_;
    CConfigDlg options_;
    skin::CShadow shadow_;
    skin::CAccessibleHost accessible_;
};

}  // namespace windows
