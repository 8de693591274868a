#pragma once
// The window module: the program's instance handle and one registered message loop per
// thread, so that windows can find the loop they run in (to add their message filters).
#include <windows.h>

#include <map>

#include "framework/message_loop.h"

namespace fw {

class CAppModule {
public:
    void Init(HINSTANCE instance);
    void Term();
    HINSTANCE Instance() const { return instance_ ? instance_ : ::GetModuleHandleW(nullptr); }

    // The loop is owned by the caller and must be removed before it goes away.
    bool AddMessageLoop(CMessageLoop* loop);
    void RemoveMessageLoop();
    // The loop registered for the calling thread, or null.
    CMessageLoop* GetMessageLoop() const;

private:
    HINSTANCE instance_ = nullptr;
    mutable CRITICAL_SECTION lock_;
    bool lockReady_ = false;
    std::map<DWORD, CMessageLoop*> loops_;
};

CAppModule& Module();

}  // namespace fw
