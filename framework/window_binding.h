#pragma once
// How every window of the framework finds its object (fw::CWindowImpl, fw::CIndirectDialogImpl,
// fw::CSomWorkerThread): the object is stored in a slot of the window (GWLP_USERDATA for
// windows, DWLP_USER for dialogs) at the window's first message, gets every message in its
// map, and the two forget each other at WM_NCDESTROY. The object must outlive its window.
#include <windows.h>

#include <atomic>

namespace fw {

class CMessageTarget {
public:
    CMessageTarget() = default;
    virtual ~CMessageTarget() = default;
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    // Returns true when the message was handled; the reply is then in result.
    virtual bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT& result) = 0;

protected:
    // The bound window: null before its first message and after WM_NCDESTROY. Any thread may
    // read it.
    HWND BoundWindow() const { return window_.load(); }

    // Stores target in the window's slot and gives it the handle.
    static void Bind(CMessageTarget* target, HWND window, int slot);
    // Empties the slot, so that the window's later messages reach no object.
    void Unbind(int slot);
    // Hands the message to the object in the window's slot; after WM_NCDESTROY the object is
    // unbound. False when no object is bound or its map left the message.
    static bool Dispatch(HWND window, int slot, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The procedure of window classes whose windows get their object as CreateWindowExW's last
    // argument (a CMessageTarget*): binds on WM_NCCREATE; DefWindowProc answers what the object
    // leaves and the messages before WM_NCCREATE (WM_GETMINMAXINFO).
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Written on the window's thread; a worker's owner reads it from its own when it posts.
    std::atomic<HWND> window_{nullptr};
};

}  // namespace fw
