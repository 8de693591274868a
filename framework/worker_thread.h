#pragma once
// A class's own thread with a message-only window on it: the owner posts commands to the
// window (or WM_QUIT to the thread) and the object handles them on that thread, one at a
// time, in its message map.
//
// T names the window class, so each worker kind registers its own. The thread does:
// CoInitialize, create the window (its WM_CREATE already reaches ProcessWindowMessage), the
// message loop (framework/message_loop.h) until WM_QUIT, OnThreadExit, DestroyWindow,
// CoUninitialize.
// A derived class must call StopThread in its own destructor: the thread calls its virtual
// functions, which no longer exist once the base destructor runs.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "framework/message_loop.h"
#include "framework/unique_handle.h"
#include "framework/window_binding.h"

namespace fw {

template <typename T>
class CSomWorkerThread : public CMessageTarget {
public:
    // The message map (ProcessWindowMessage) runs on the worker thread, WM_CREATE included.
    CSomWorkerThread() = default;
    ~CSomWorkerThread() override { StopThread(INFINITE); }
    // On the worker thread after the message loop ended, before the window goes.
    virtual void OnThreadExit() {}

    // Starts the thread (default stack); false when it cannot be created.
    bool StartThread() {
        if (thread_) return true;
        DWORD id = 0;
        thread_.reset(::CreateThread(nullptr, 0, &ThreadProc, this, 0, &id));
        if (!thread_) return false;
        threadId_ = id;
        return true;
    }

    // Asks the thread to end and waits up to timeoutMs; the handle is closed either way.
    // False when the thread was still running at the time-out.
    bool StopThread(DWORD timeoutMs) {
        if (!thread_) return true;
        bool ended = true;
        if (::WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT) {
            if (!::PostThreadMessageW(threadId_, WM_QUIT, 0, 0)) {
                // The thread may not have its queue yet.
                ::Sleep(100);
                ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
            }
            ended = ::WaitForSingleObject(thread_.get(), timeoutMs) == WAIT_OBJECT_0;
        }
        thread_.reset();
        threadId_ = 0;
        return ended;
    }

    bool IsThreadRunning() const {
        return thread_ && ::WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT;
    }
    DWORD ThreadId() const { return threadId_; }
    // The message-only window; null before the thread made it and after it ended.
    HWND Window() const { return BoundWindow(); }

private:
    static const wchar_t* ClassName() {
        static const std::wstring name =
            L"SomWorker_" + std::to_wstring(reinterpret_cast<UINT_PTR>(&ClassName));
        return name.c_str();
    }

    bool CreateMessageWindow() {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.lpfnWndProc = &CMessageTarget::WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = ClassName();
        ::RegisterClassExW(&wc);  // fails harmlessly when a second worker of T registered it
        return ::CreateWindowExW(0, ClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                 static_cast<CMessageTarget*>(this)) != nullptr;
    }

    static DWORD WINAPI ThreadProc(void* param) {
        auto* self = static_cast<CSomWorkerThread*>(param);
        ::CoInitialize(nullptr);
        if (self->CreateMessageWindow()) {
            CMessageLoop().Run();
            self->OnThreadExit();
        }
        if (HWND window = self->Window()) ::DestroyWindow(window);
        ::CoUninitialize();
        return 0;
    }

    UniqueHandleNull thread_;
    DWORD threadId_ = 0;
};

}  // namespace fw
