#pragma once
// A thread's message loop with message filters (the newest sees a message first). Every loop
// of the program is this one: the main window's, the installation worker's and the silent
// notifier's.
#include <windows.h>

#include <vector>

namespace fw {

class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    // True when the message was handled and must not be translated and dispatched.
    virtual bool PreTranslateMessage(MSG* msg) = 0;
};

class CMessageLoop {
public:
    void AddMessageFilter(CMessageFilter* filter) { filters_.push_back(filter); }
    void RemoveMessageFilter(CMessageFilter* filter);

    // Runs until WM_QUIT and returns its exit code. A failing GetMessage ends the loop with -1:
    // it means a handle or pointer that is not valid and would fail again at once, forever.
    int Run();
    // True when a filter handled msg; nested waits that pump messages call it too.
    bool PreTranslate(MSG* msg);

private:
    std::vector<CMessageFilter*> filters_;
};

}  // namespace fw
