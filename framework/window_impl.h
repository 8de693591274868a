#pragma once
// A window object bound to its HWND: the window procedure finds the object and hands every
// message to its message map (framework/message_map.h); what the map leaves unhandled goes to
// DefWindowProc. The object must outlive its window; after WM_NCDESTROY it holds no handle.
#include <windows.h>

namespace fw {

struct WindowClassInfo {
    const wchar_t* name = nullptr;  // null: a name is generated from the object's class
    UINT style = 0;
    HBRUSH background = nullptr;  // e.g. reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)
    const wchar_t* cursor = IDC_ARROW;
};

class CWindowImpl {
public:
    CWindowImpl() = default;
    virtual ~CWindowImpl();
    CWindowImpl(const CWindowImpl&) = delete;
    CWindowImpl& operator=(const CWindowImpl&) = delete;

    // Registers the class on first use and creates the window. Returns null on failure
    // (GetLastError is that of RegisterClassExW or CreateWindowExW).
    HWND Create(HWND parent, const RECT* rect, const wchar_t* name, DWORD style, DWORD exStyle,
                HMENU menuOrId = nullptr);
    BOOL DestroyWindow();

    HWND Handle() const { return hwnd_; }
    bool IsWindow() const { return hwnd_ && ::IsWindow(hwnd_); }

    // Returns true when the message was handled; the reply is then in result.
    virtual bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT& result) = 0;

protected:
    virtual WindowClassInfo GetWndClassInfo() const { return {}; }

private:
    static LRESULT CALLBACK StartWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    const wchar_t* RegisterClassOnce();

    HWND hwnd_ = nullptr;
    wchar_t generatedClassName_[64] = {};
};

}  // namespace fw
