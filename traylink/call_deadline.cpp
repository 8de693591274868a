#include "traylink/call_deadline.h"

#include "system/xp_fallbacks.h"

namespace traylink {

CCallDeadline::CCallDeadline(HANDLE pipe, DWORD timeoutMs) : pipe_(pipe) {
    if (pipe == nullptr || pipe == INVALID_HANDLE_VALUE) return;
    if (!::CreateTimerQueueTimer(&timer_, nullptr, OnExpired, this, timeoutMs, 0, WT_EXECUTEONLYONCE))
        timer_ = nullptr;
}

CCallDeadline::~CCallDeadline() {
    if (timer_) ::DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
}

void CALLBACK CCallDeadline::OnExpired(void* param, BOOLEAN) {
    auto* self = static_cast<CCallDeadline*>(param);
    ::InterlockedExchange(&self->expired_, 1);
    // CancelIoEx reaches I/O issued by another thread; CancelIo would not. Without it (Windows
    // XP) nothing can reach the blocked read: the handle belongs to Thrift's transport, so
    // closing it here would close it twice.
    ::CancelIoEx(self->pipe_, nullptr);
}

}  // namespace traylink
