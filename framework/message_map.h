#pragma once
// Message maps in the shape of WTL's, for classes derived from fw::CMessageTarget (windows,
// dialogs, worker threads; framework/window_binding.h). Each handler may clear `handled` to
// let the map go on looking; the flag is local to one call, so nested dispatch cannot disturb
// it.
//
//   BEGIN_MSG_MAP(CMyWindow)
//       MESSAGE_HANDLER(WM_CREATE, OnCreate)
//       COMMAND_ID_HANDLER(5000, OnInstall)
//   END_MSG_MAP()
#include <windows.h>

#define BEGIN_MSG_MAP(thisClass)                                                                    \
    bool ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) \
        override {                                                                                  \
        bool handled = true;                                                                        \
        (void)hWnd;                                                                                 \
        (void)handled;

// LRESULT Handler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
#define MESSAGE_HANDLER(msg, func)                     \
    if (uMsg == (msg)) {                               \
        handled = true;                                \
        lResult = func(uMsg, wParam, lParam, handled); \
        if (handled) return true;                      \
    }

// LRESULT Handler(WORD notifyCode, WORD id, HWND control, bool& handled)
#define COMMAND_ID_HANDLER(id, func)                                                             \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                          \
        handled = true;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), handled); \
        if (handled) return true;                                                                \
    }

// Offers the message to a base class's map first.
#define CHAIN_MSG_MAP(baseClass) \
    if (baseClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return true;

#define END_MSG_MAP() \
    return false;     \
    }
