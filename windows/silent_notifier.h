#pragma once
// The silent run's only presence on screen: a blinking notification-area icon while the
// update runs, a refusal of attempts to end the Windows session (with a notice saying why),
// and an end five seconds after the worker reported that it is done. Entry thread only.
#include <windows.h>
#include <shellapi.h>

#include "framework/message_map.h"
#include "framework/unique_handle.h"
#include "framework/window_impl.h"
#include "install/progress.h"
#include "install/silent_notifier_link.h"

namespace windows {

// Messages of the notifier's hidden window.
constexpr UINT WM_SHOW_SHUTDOWN_NOTICE = WM_USER + 1;  // wParam: 1 for a logoff

class CSilentMsgHanlder : public fw::CWindowImpl, public install::ISilentNotifier {
public:
    // Loads the two blink icons and fills the notification-area record from the texts.
    CSilentMsgHanlder();
    ~CSilentMsgHanlder() override;

    // install::ISilentNotifier
    bool Create() override;
    HWND Window() const override { return Handle(); }
    bool RunLoop() override;

    // Removes the icon, lifts a shutdown block, destroys the icons and the window.
    void Destroy();

    bool IsBlocking() const { return blocking_; }

    BEGIN_MSG_MAP(CSilentMsgHanlder)
    MESSAGE_HANDLER(WM_QUERYENDSESSION, OnQueryEndSession)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SHOW_SHUTDOWN_NOTICE, OnShowShutdownNotice)
    MESSAGE_HANDLER(install::WM_INSTALL_DONE, OnInstallDone)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

private:
    LRESULT OnQueryEndSession(UINT, WPARAM, LPARAM lParam, bool&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnShowShutdownNotice(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT OnInstallDone(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnTimer(UINT, WPARAM timerId, LPARAM, bool&);

    void Block(bool logoff);
    void LiftBlock();
    void ShowBalloon(const wchar_t* textKey);
    void ShowFallbackNotice(const wchar_t* textKey);
    void WriteSuiteHints();

    bool blocking_ = false;
    bool looping_ = false;      // inside RunLoop
    bool installDone_ = false;  // WM_INSTALL_DONE arrived
    bool iconAdded_ = false;
    fw::UniqueIcon iconA_;
    fw::UniqueIcon iconB_;
    fw::UniqueIcon windowIconBig_;
    fw::UniqueIcon windowIconSmall_;
    NOTIFYICONDATAW record_ = {};
};

}  // namespace windows
