/*
 * Registers a window class on demand and creates and destroys the window that belongs to the
 * object. Create passes the object as the creation parameter, from which the inherited WindowProc
 * binds it, so Handle() is already set while CreateWindowExW is still running.
 */
#include "framework/window_impl.h"

#include <cwchar>

#include "framework/app_module.h"

namespace fw {

CWindowImpl::~CWindowImpl() {
    // A window must not outlive its object: its procedure would reach freed memory.
    if (IsWindow()) {
        const HWND window = Handle();
        // Unbinding first keeps the window's last messages away from an object whose derived parts
        // are already destroyed; DefWindowProcW gets them instead.
        Unbind(GWLP_USERDATA);
        ::DestroyWindow(window);
    }
}

const wchar_t* CWindowImpl::RegisterClassOnce() {
    WindowClassInfo info = GetWndClassInfo();
    const wchar_t* name = info.name;
    if (!name) {
        // One class per C++ class: the vtable address tells the classes apart.
        _snwprintf(generatedClassName_, ARRAYSIZE(generatedClassName_) - 1, L"fw:%p",
                   *reinterpret_cast<void* const*>(this));
        name = generatedClassName_;
    }
    HINSTANCE instance = Module().Instance();
    WNDCLASSEXW existing = {sizeof(existing)};
    if (::GetClassInfoExW(instance, name, &existing)) return name;

    WNDCLASSEXW wc = {sizeof(wc)};
    wc.style = info.style;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = info.cursor ? ::LoadCursorW(nullptr, info.cursor) : nullptr;
    wc.hbrBackground = info.background;
    wc.lpszClassName = name;
    return ::RegisterClassExW(&wc) ? name : nullptr;
}

HWND CWindowImpl::Create(HWND parent, const RECT* rect, const wchar_t* name, DWORD style, DWORD exStyle,
                         HMENU menuOrId) {
    // A second Create while bound would overwrite the handle and lose track of the first window.
    if (Handle()) return nullptr;
    const wchar_t* className = RegisterClassOnce();
    if (!className) return nullptr;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    // Edges become a size: left 10, top 20, right 110, bottom 70 gives 100 by 50 at 10,20.
    if (rect) {
        x = rect->left;
        y = rect->top;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    } else if (style & WS_CHILD) {
        x = y = width = height = 0;
    }
    // WindowProc reads the void pointer back as CMessageTarget*, so exactly that type must go in.
    return ::CreateWindowExW(exStyle, className, name, style, x, y, width, height, parent, menuOrId,
                             Module().Instance(), static_cast<CMessageTarget*>(this));
}

BOOL CWindowImpl::DestroyWindow() { return Handle() ? ::DestroyWindow(Handle()) : FALSE; }

}  // namespace fw
