/*
 * Stands in for a real control so that tests can see what the manager does with it. Each callback
 * raises its counter, and the press and move handlers also keep the last point in control
 * coordinates. A claimed press takes the mouse capture, and the button release gives it back. The
 * counters run on for the object's whole life, so tests compare them with an earlier value where
 * needed.
 */
#pragma once
// A control that paints itself in one solid colour and counts what the manager calls.
#include <windows.h>

#include <cstdint>

#include "framework/unique_handle.h"
#include "skin/som_wnd.h"
#include "skin/som_wnd_manager_iface.h"

namespace skintest {

class ProbeControl : public skin::CSomWnd {
public:
    explicit ProbeControl(uint32_t rgb = 0xFF0000, bool claims = true) : rgb_(rgb), claims_(claims) {}

    void Paint(HDC dc, int clipX, int part) override {
        ++paints;
        lastPaintDc = dc;
        // GDI keeps red in the lowest byte, while rgb_ has it in the highest of three, so 0xFF0000
        // must be taken apart to come out red.
        fw::UniqueGdiObject brush(
            ::CreateSolidBrush(RGB((rgb_ >> 16) & 0xFF, (rgb_ >> 8) & 0xFF, rgb_ & 0xFF)));
        RECT rect = {0, 0, Width(), Height()};
        ::FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
    }
    bool OnLButtonDown(POINT pt) override {
        ++downs;
        lastPoint = pt;
        // Manager() is null before Create and after the host is destroyed.
        if (claims_ && Manager()) Manager()->SetCapture(this);
        return claims_;
    }
    LRESULT OnLButtonUp(POINT pt) override {
        ++ups;
        if (Manager()) Manager()->ReleaseCapture(this);
        return 1;
    }
    LRESULT OnMouseMove(POINT pt) override {
        ++moves;
        lastPoint = pt;
        return 0;
    }
    void OnMouseEnter(POINT) override { ++enters; }
    void OnMouseLeave() override { ++leaves; }
    void OnCaptureLost() override { ++captureLosses; }
    void SetTransparent(bool on) { SetStyleBit(skin::kSomTransparent, on); }

    int paints = 0, downs = 0, ups = 0, moves = 0, enters = 0, leaves = 0, captureLosses = 0;
    // Kept for comparison only; the DC belongs to the caller and may be gone after Paint.
    HDC lastPaintDc = nullptr;
    POINT lastPoint = {};

private:
    uint32_t rgb_;
    bool claims_;
};

}  // namespace skintest
