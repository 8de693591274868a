#pragma once
// The soft shadow of a borderless window: a layered tool window 20 pixels larger than its
// target on every side, showing the skin's shadow image stretched over it. It never takes
// activation. It is not owned by its target (an owned window always lies above its owner,
// which would darken the target): it follows it and places itself just below it.
#include <windows.h>

#include "framework/message_loop.h"
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "skin/som_wnd_manager.h"
#include "skin/transparent_wnd.h"

namespace skin {

constexpr int kShadowMargin = 20;

class CShadow : public fw::CWindowImpl,
                public CSomWndManager,
                public fw::CMessageFilter,
                public CTransparentWnd<CShadow> {
public:
    // Created hidden: a layered window shown before its first UpdateLayeredWindow is a black
    // rectangle under Wine until then. Its owner shows it once it is placed and drawn.
    static constexpr DWORD kStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    static constexpr DWORD kExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;

    ~CShadow() override;

    // Creates the window (no rectangle, no name, the default styles).
    HWND Create();

    // Moves and sizes the shadow around target's screen rectangle, directly below target in
    // the z-order, without activating. False for an invalid target.
    bool FollowWindow(HWND target);
    // The same around an explicit screen rectangle, below target.
    bool FollowRect(const RECT& rect, HWND target);

    BEGIN_MSG_MAP(CShadow)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
    MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    END_MSG_MAP()

    void PaintLayer(HDC dc) override;
    void DrawBackground(HDC dc, const RECT* rect) override;
    bool PreTranslateMessage(MSG* msg) override;

    int Renders() const { return renders_; }

protected:
    fw::WindowClassInfo GetWndClassInfo() const override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, bool&) { return 0; }
    LRESULT OnClose(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, bool&) { return MA_NOACTIVATE; }
    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, bool& handled);

    fw::CMessageLoop* loop_ = nullptr;
    int renders_ = 0;
};

}  // namespace skin
