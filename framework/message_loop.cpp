/*
 * Fetches a thread's messages, offers each to the filters and dispatches those that no filter
 * handled. The loop stores plain filter pointers, so a filter must be removed before it is
 * destroyed.
 */
#include "framework/message_loop.h"

#include <algorithm>

#include "framework/run_log.h"

namespace fw {

void CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) {
    filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}

// Walks the filters from the newest to the oldest and stops at the first that handles msg. One
// removed during the walk is still called from the copy, so it must live until the walk ends.
bool CMessageLoop::PreTranslate(MSG* msg) {
    // Copy: a filter may remove itself while it runs.
    std::vector<CMessageFilter*> filters(filters_.rbegin(), filters_.rend());
    for (CMessageFilter* filter : filters)
        if (filter->PreTranslateMessage(msg)) return true;
    return false;
}

int CMessageLoop::Run() {
    MSG msg = {};
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW has three outcomes despite its BOOL; -1 is tested first, since it would
        // otherwise pass for a message.
        if (got == -1) {
            LogStep(L"message loop: GetMessage failed (error %lu), loop ends", ::GetLastError());
            return -1;
        }
        if (!got) return static_cast<int>(msg.wParam);
        if (!PreTranslate(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

}  // namespace fw
