#pragma once
// The base of every windowless control: a rectangle in its host's client area that paints
// itself into the DC it is handed and answers the mouse messages its manager routes to it.
// Points handed to the mouse slots are in control coordinates; Paint draws with (0, 0) at
// the control's top-left corner. A control is not owned by its manager: its host keeps it
// as a member or in a unique_ptr, and only that owner ends it.
#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include <cstdint>

namespace skin {

class ISomWndManager;

// Style bits of a control; higher bits mean nothing to the toolkit.
constexpr uint32_t kSomVisible = 0x1;
constexpr uint32_t kSomAutoSize = 0x2;     // resizes itself to its image or text
constexpr uint32_t kSomDisabled = 0x4;     // not hit-tested, drawn disabled
constexpr uint32_t kSomTransparent = 0x8;  // the host background is painted under it first

// What CSomWnd::Create stores. The defaults are what most controls get: id 0, visible, position
// and size 0 (the host places them later). The setters chain:
//   button.Create(this, SomWndArgs().At(10, 10).Sized(120, 30).WithId(ID_OK));
//   label.Create(this, SomWndArgs().AutoSized().Hidden());
struct SomWndArgs {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t id = 0;
    uint32_t style = kSomVisible;

    SomWndArgs& At(int left, int top) {
        x = left;
        y = top;
        return *this;
    }
    SomWndArgs& Sized(int w, int h) {
        width = w;
        height = h;
        return *this;
    }
    SomWndArgs& WithId(uint32_t value) {
        id = value;
        return *this;
    }
    SomWndArgs& AutoSized() {
        style |= kSomAutoSize;
        return *this;
    }
    SomWndArgs& Hidden() {
        style &= ~kSomVisible;
        return *this;
    }
    SomWndArgs& Disabled() {
        style |= kSomDisabled;
        return *this;
    }
};

class CSomWnd {
public:
    CSomWnd() = default;
    virtual ~CSomWnd() = default;
    CSomWnd(const CSomWnd&) = delete;
    CSomWnd& operator=(const CSomWnd&) = delete;

    virtual void OnCreate() {}
    // clipX: -1 = none; part: 0 = the whole control, else a control-defined piece.
    virtual void Paint(HDC dc, int clipX, int part) = 0;
    virtual void OnCaptureLost() {}
    // True when the control set the cursor itself.
    virtual bool OnSetCursor(POINT pt) { return false; }
    // True when the control claims the press (an unclaimed press reaches the host).
    virtual bool OnLButtonDown(POINT pt) { return false; }
    virtual LRESULT OnLButtonUp(POINT pt) { return 0; }
    virtual LRESULT OnLButtonDblClk(POINT pt) { return 0; }
    virtual LRESULT OnMouseMove(POINT pt) { return 0; }
    virtual void OnMouseEnter(POINT pt) {}
    virtual void OnMouseLeave() {}
    virtual void GetToolTipText(int subTool, NMTTDISPINFOW* info) {}
    // Keyboard: whether Tab may stop on the control now, and what Enter or Space on it does.
    virtual bool CanFocus() const { return false; }
    virtual void OnKeyPress() {}

    // Attaches the control: AddWnd, then OnCreate.
    void Create(ISomWndManager* manager, const SomWndArgs& args = SomWndArgs());
    // Both return the previous state; a change repaints the control (Show(false) repaints
    // the host background over it). No change, no repaint.
    bool Show(bool visible);
    bool Enable(bool enabled);
    void Invalidate(const RECT* partRect = nullptr, int part = 0);
    // Back to the unattached state; the manager calls it when its host window is destroyed.
    void Detach();

    uint32_t Style() const { return style_; }
    uint32_t Id() const { return id_; }
    const RECT& Rect() const { return rect_; }
    int Width() const { return rect_.right - rect_.left; }
    int Height() const { return rect_.bottom - rect_.top; }
    ISomWndManager* Manager() const { return manager_; }
    bool IsVisible() const { return (style_ & kSomVisible) != 0; }
    bool IsEnabled() const { return (style_ & kSomDisabled) == 0; }
    bool IsTransparent() const { return (style_ & kSomTransparent) != 0; }

protected:
    void SetStyleBit(uint32_t bit, bool on) { style_ = on ? (style_ | bit) : (style_ & ~bit); }
    // Through the manager when attached, so that the host repaints; directly otherwise.
    void ResizeSelf(int width, int height);

private:
    friend class CSomWndManager;  // moves and sizes controls

    uint32_t style_ = 0;
    uint32_t id_ = 0;
    RECT rect_ = {};
    ISomWndManager* manager_ = nullptr;
};

}  // namespace skin
