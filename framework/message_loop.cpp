#include "framework/message_loop.h"

#include <algorithm>

namespace fw {
namespace {

template <typename T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool SkipsIdle(UINT message) {
    return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_PAINT || message == 0x0118;  // WM_SYSTIMER
}

}  // namespace

void CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) { Erase(filters_, filter); }
void CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) { Erase(idleHandlers_, handler); }

bool CMessageLoop::PreTranslate(MSG* msg) {
    // Copy: a filter may remove itself while it runs.
    std::vector<CMessageFilter*> filters(filters_.rbegin(), filters_.rend());
    for (CMessageFilter* filter : filters)
        if (filter->PreTranslateMessage(msg)) return true;
    return false;
}

void CMessageLoop::RunIdleHandlers() {
    std::vector<CIdleHandler*> handlers = idleHandlers_;
    for (CIdleHandler* handler : handlers) handler->OnIdle();
}

int CMessageLoop::Run() {
    MSG msg = {};
    bool idle = true;
    for (;;) {
        if (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            RunIdleHandlers();
            idle = false;
        }
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) return -1;
        if (!got) return static_cast<int>(msg.wParam);
        if (!PreTranslate(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (!SkipsIdle(msg.message)) idle = true;
    }
}

}  // namespace fw
