#pragma once
// The host side of the windowless controls. A host window derives from CSomWndManager and
// offers every message to it first (CHAIN_SOM_MANAGER() at the top of its message map). The
// manager binds to the window on the first message it sees, hit-tests and routes the mouse,
// keeps hover and capture, paints the controls over DrawBackground in z-order (index 0 on
// top), drives a 100 ms tick and sends the controls' commands to the host as WM_COMMAND.
// Host thread only. Controls are not owned.
#include <windows.h>

#include <vector>

#include "skin/som_wnd.h"
#include "skin/som_wnd_manager_iface.h"
#include "skin/tool_tip_adapter.h"

// Place first in a BEGIN_MSG_MAP of a class derived from skin::CSomWndManager.
#define CHAIN_SOM_MANAGER() \
    if (ProcessManagerMessage(hWnd, uMsg, wParam, lParam, lResult)) return true;

namespace skin {

constexpr UINT_PTR IDT_SOMWND_TICK = 54321;
constexpr UINT kSomTickMs = 100;

class CSomWndManager : public ISomWndManager, public CSomToolTipAdapter {
public:
    CSomWndManager() = default;
    CSomWndManager(const CSomWndManager&) = delete;
    CSomWndManager& operator=(const CSomWndManager&) = delete;

    // True when the manager handled the message; the reply is then in result.
    bool ProcessManagerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void AddWnd(CSomWnd* control) override;
    void RemoveWnd(CSomWnd* control) override;
    void SetCapture(CSomWnd* control) override;
    void ReleaseCapture(CSomWnd* control) override;
    LRESULT SendHostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void NotifyCommand(CSomWnd* sender, uint16_t code, uint16_t id) override;
    void PostHostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetWndRect(CSomWnd* control, int x, int y, int width, int height) override;
    void SetWndSize(CSomWnd* control, int width, int height) override;
    void SetWndPos(CSomWnd* control, int x, int y) override;
    void InvalidateWnd(CSomWnd* control, const RECT* partRect, bool force, int part) override;
    int AddToolTip(CSomWnd* control, int subTool, const RECT* partRect) override;
    void RemoveToolTips(CSomWnd* control) override;
    void BeginDeferPaint() override;
    void EndDeferPaint() override;
    // Fills with the host class's background brush. Hosts override it to draw their skin; an
    // override draws in host client coordinates and honours the DC's viewport origin.
    void DrawBackground(HDC dc, const RECT* rect) override;
    void PaintWnds(HDC dc, const RECT* rect) override;

    HWND HostWindow() const { return host_; }
    CSomWnd* CaptureControl() const { return capture_; }
    CSomWnd* HoverControl() const { return hover_; }
    const std::vector<CSomWnd*>& Controls() const { return controls_; }
    // The topmost visible, enabled control containing the point (host client coordinates).
    CSomWnd* HitTest(POINT pt) const;

    // Keyboard (skin/som_wnd_manager_focus.cpp). The focus is one control that Enter and Space
    // press; Tab and Shift+Tab move it between the controls that can take it, in registration
    // order. Its mark is drawn once the keyboard was used, as the system does.
    void SetFocusWnd(CSomWnd* control);
    CSomWnd* FocusWnd() const { return focus_; }
    bool IsFocusMarkShown() const { return focusMarkShown_; }
    // Tab, Shift+Tab, Enter and Space on their way to the host window; true when one was used.
    // Hosts call it from their message filter, before the dialog-message processing.
    bool TranslateKeyboard(const MSG& msg);
    // What Tab (forward) and Shift+Tab do: the focus to the next control that can take it,
    // with its mark shown.
    void StepFocus(bool forward);
    // Focuses control with its mark shown at once, as a box's default button starts.
    void SetMarkedFocus(CSomWnd* control);

protected:
    // draw false paints only the background; exclude removes the control from dc's clipping.
    void PaintWnd(HDC dc, CSomWnd* control, bool draw, bool background, bool exclude, int part);

private:
    void Bind(HWND hwnd);
    bool OnMouseMoveMessage(LPARAM lParam, LRESULT& result);
    bool OnButtonMessage(UINT message, LPARAM lParam, LRESULT& result);
    bool OnSetCursorMessage(LRESULT& result);
    void OnTickTimer();
    void Teardown();
    void PaintAll(HDC dc, const RECT& rect);
    void InvalidateHostRect(const RECT& rect);
    // Clears the capture control and tells it, before it can act on its loss.
    void LoseCapture();
    void MoveAndSize(CSomWnd* control, const RECT& next, bool notifyMove, bool notifySize);
    void MoveFocus(bool forward);
    // The focus mark over control, in control coordinates on dc.
    void PaintFocusMark(HDC dc, CSomWnd* control);

    bool redraw_ = true;
    bool immediatePaint_ = true;
    HWND host_ = nullptr;
    std::vector<CSomWnd*> controls_;
    CSomWnd* capture_ = nullptr;
    CSomWnd* hover_ = nullptr;
    CSomWnd* focus_ = nullptr;
    bool focusMarkShown_ = false;
};

}  // namespace skin
