#pragma once
// A thread's message loop with message filters (the newest sees a message first) and idle
// handlers (run when the queue empties, except after mouse-move and paint messages).
#include <windows.h>

#include <vector>

namespace fw {

class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    // True when the message was handled and must not be translated and dispatched.
    virtual bool PreTranslateMessage(MSG* msg) = 0;
};

class CIdleHandler {
public:
    virtual ~CIdleHandler() = default;
    virtual void OnIdle() = 0;
};

class CMessageLoop {
public:
    void AddMessageFilter(CMessageFilter* filter) { filters_.push_back(filter); }
    void RemoveMessageFilter(CMessageFilter* filter);
    void AddIdleHandler(CIdleHandler* handler) { idleHandlers_.push_back(handler); }
    void RemoveIdleHandler(CIdleHandler* handler);

    // Runs until WM_QUIT and returns its exit code; -1 when GetMessage fails.
    int Run();
    // True when a filter handled msg; nested waits that pump messages call it too.
    bool PreTranslate(MSG* msg);

private:
    void RunIdleHandlers();

    std::vector<CMessageFilter*> filters_;
    std::vector<CIdleHandler*> idleHandlers_;
};

}  // namespace fw
