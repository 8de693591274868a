#pragma once
// A window object bound to its HWND (framework/window_binding.h): every message goes to its
// message map (framework/message_map.h); what the map leaves unhandled goes to DefWindowProc.
// The object must outlive its window; after WM_NCDESTROY it holds no handle.
#include <windows.h>

#include "framework/window_binding.h"

namespace fw {

struct WindowClassInfo {
    const wchar_t* name = nullptr;  // null: a name is generated from the object's class
    UINT style = 0;
    HBRUSH background = nullptr;  // e.g. reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)
    const wchar_t* cursor = IDC_ARROW;
};

class CWindowImpl : public CMessageTarget {
public:
    CWindowImpl() = default;
    ~CWindowImpl() override;

    // Registers the class on first use and creates the window. Returns null on failure
    // (GetLastError is that of RegisterClassExW or CreateWindowExW).
    HWND Create(HWND parent, const RECT* rect, const wchar_t* name, DWORD style, DWORD exStyle,
                HMENU menuOrId = nullptr);
    BOOL DestroyWindow();

    HWND Handle() const { return BoundWindow(); }
    bool IsWindow() const { return Handle() && ::IsWindow(Handle()); }

protected:
    virtual WindowClassInfo GetWndClassInfo() const { return {}; }

private:
    const wchar_t* RegisterClassOnce();

    wchar_t generatedClassName_[64] = {};
};

}  // namespace fw
