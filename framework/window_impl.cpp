#include "framework/window_impl.h"

#include <cwchar>

#include "framework/app_module.h"

namespace fw {

CWindowImpl::~CWindowImpl() {
    // A window must not outlive its object: its procedure would reach freed memory.
    if (IsWindow()) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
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
    wc.lpfnWndProc = StartWindowProc;
    wc.hInstance = instance;
    wc.hCursor = info.cursor ? ::LoadCursorW(nullptr, info.cursor) : nullptr;
    wc.hbrBackground = info.background;
    wc.lpszClassName = name;
    return ::RegisterClassExW(&wc) ? name : nullptr;
}

HWND CWindowImpl::Create(HWND parent, const RECT* rect, const wchar_t* name, DWORD style, DWORD exStyle,
                         HMENU menuOrId) {
    if (hwnd_) return nullptr;
    const wchar_t* className = RegisterClassOnce();
    if (!className) return nullptr;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    if (rect) {
        x = rect->left;
        y = rect->top;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    } else if (style & WS_CHILD) {
        x = y = width = height = 0;
    }
    return ::CreateWindowExW(exStyle, className, name, style, x, y, width, height, parent, menuOrId,
                             Module().Instance(), this);
}

BOOL CWindowImpl::DestroyWindow() { return hwnd_ ? ::DestroyWindow(hwnd_) : FALSE; }

// The object arrives with WM_NCCREATE; messages before it (WM_GETMINMAXINFO) get the default.
LRESULT CALLBACK CWindowImpl::StartWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<CWindowImpl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (self) {
            self->hwnd_ = hwnd;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
            return WindowProc(hwnd, message, wParam, lParam);
        }
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CWindowImpl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CWindowImpl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);

    LRESULT result = 0;
    if (!self->ProcessWindowMessage(hwnd, message, wParam, lParam, result))
        result = ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

}  // namespace fw
