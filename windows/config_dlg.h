#pragma once
// The options panel of the main window. It holds the installation's target folder (always
// the suite folder here) and checks that folder's drive; the main window never puts it on
// screen, but runs its check before an installation starts. Entry thread only.
#include <windows.h>

#include <string>

#include "framework/message_loop.h"
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "skin/som_text_wnd.h"
#include "skin/som_wnd_manager.h"

namespace windows {

class CConfigDlg : public fw::CWindowImpl, public skin::CSomWndManager, public fw::CMessageFilter {
public:
    ~CConfigDlg() override;

    // Creates the hidden panel owned by owner; its creation checks the drive silently.
    HWND Create(HWND owner);

    // Sets CheckState(). With messages, a problem is shown (owner: the panel's owner) while
    // the panel is disabled; without, every problem is forgotten and the state is 0.
    void CheckTargetDrive(bool withMessages);
    // After a language change: the label texts again, then a silent drive check.
    void RefreshLanguage();

    int CheckState() const { return checkState_; }
    const std::wstring& TargetFolder() const { return targetFolder_; }

    BEGIN_MSG_MAP(CConfigDlg)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    void DrawBackground(HDC dc, const RECT* rect) override;
    bool PreTranslateMessage(MSG* msg) override;

protected:
    fw::WindowClassInfo GetWndClassInfo() const override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool& handled);

    std::wstring targetFolder_;
    int checkState_ = 0;
    HWND owner_ = nullptr;
    fw::CMessageLoop* loop_ = nullptr;
    skin::CSomTextWnd folderLabel_;
};

}  // namespace windows
