#pragma once
// What a control can ask of the manager that hosts it. Rectangles given by controls are in
// control coordinates unless named otherwise; DrawBackground and PaintWnds take host client
// coordinates.
#include <windows.h>

#include <cstdint>

namespace skin {

class CSomWnd;

class ISomWndManager {
public:
    virtual void AddWnd(CSomWnd* control) = 0;
    virtual void RemoveWnd(CSomWnd* control) = 0;
    virtual void SetCapture(CSomWnd* control) = 0;
    virtual void ReleaseCapture(CSomWnd* control) = 0;
    virtual LRESULT SendHostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // WM_COMMAND to the host, synchronously: wParam = (code << 16) | id, lParam = sender.
    virtual void NotifyCommand(CSomWnd* sender, uint16_t code, uint16_t id) = 0;
    virtual void PostHostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void SetWndRect(CSomWnd* control, int x, int y, int width, int height) = 0;
    virtual void SetWndSize(CSomWnd* control, int width, int height) = 0;
    virtual void SetWndPos(CSomWnd* control, int x, int y) = 0;
    virtual void InvalidateWnd(CSomWnd* control, const RECT* partRect, bool force, int part) = 0;
    // Returns the new tool id, or 0 when (control, subTool) is already registered.
    virtual int AddToolTip(CSomWnd* control, int subTool, const RECT* partRect) = 0;
    virtual void RemoveToolTips(CSomWnd* control) = 0;
    virtual void BeginDeferPaint() = 0;
    virtual void EndDeferPaint() = 0;
    virtual void DrawBackground(HDC dc, const RECT* rect) = 0;
    virtual void PaintWnds(HDC dc, const RECT* rect) = 0;

protected:
    ~ISomWndManager() = default;
};

}  // namespace skin
