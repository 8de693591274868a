#pragma once
// The options panel of the main window. It holds the installation's target folder (always
// the suite folder here), shows it on a path button with the whole path as its tool tip, and
// checks that folder's drive; the main window never puts it on screen, but runs its check
// before an installation starts. Entry thread only.
#include <windows.h>

#include <string>

#include "framework/message_loop.h"
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "skin/controls_accessible.h"
#include "skin/som_button4.h"
#include "skin/som_wnd_manager.h"
#include "skin/som_wnd_tip_impl.h"

namespace windows {

// Sent to the owner when the panel was shown (wParam 1) or hidden (0), so that the owner
// places it and the shadow around both windows.
constexpr UINT WM_OPTIONS_PANEL_SHOWN = WM_APP + 1;
constexpr int kOptionsWidth = 552;
constexpr int kOptionsHeight = 98;  // the options background's own height
// The path button's permanent tool: the whole path, wherever the pointer is on the button.
constexpr int kPathToolSubTool = 100;

class CConfigDlg : public fw::CWindowImpl,
                   public skin::CSomWndManager,
                   public fw::CMessageFilter,
                   public skin::IAccessibleItems {
public:
    // A path field: the background with the glyph on its right, the path shortened in the
    // middle to fit before the glyph, and the whole path as the tool-tip text.
    class CPathButton : public skin::CSomWndTipImpl<skin::CSomButton4> {
    public:
        // The caption and the tool-tip text.
        void SetCaption(const std::wstring& path) override;
        void Paint(HDC dc, int clipX, int part) override;

        static constexpr int kGlyphWidth = 34;  // right of the caption, the background's glyph
    };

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
    const CPathButton& PathButton() const { return pathButton_; }
    HWND ToolTip() const { return toolTip_; }

    BEGIN_MSG_MAP(CConfigDlg)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    MESSAGE_HANDLER(WM_GETOBJECT, OnGetObject)
    END_MSG_MAP()

    void DrawBackground(HDC dc, const RECT* rect) override;
    bool PreTranslateMessage(MSG* msg) override;
    // Readers get the path field, named by "inst_text", its value the folder.
    std::vector<skin::AccessibleItem> AccessibleItems() override;
    skin::CSomWnd* FocusedControl() override { return FocusWnd(); }

protected:
    fw::WindowClassInfo GetWndClassInfo() const override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, bool& handled);
    LRESULT OnGetObject(UINT, WPARAM wParam, LPARAM lParam, bool& handled);

    std::wstring targetFolder_;
    int checkState_ = 0;
    HWND owner_ = nullptr;
    fw::CMessageLoop* loop_ = nullptr;
    CPathButton pathButton_;
    HWND toolTip_ = nullptr;  // owned by the panel's window, destroyed with it
    skin::CAccessibleHost accessible_;
};

}  // namespace windows
