#include "traylink/call_deadline.h"

namespace traylink {
namespace {

// CancelIoEx (Vista on) reaches I/O issued by another thread; CancelIo would not.
using CancelIoExFn = BOOL(WINAPI*)(HANDLE, LPOVERLAPPED);
CancelIoExFn CancelIoExEntry() {
    static CancelIoExFn entry =
        reinterpret_cast<CancelIoExFn>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CancelIoEx"));
    return entry;
}

}  // namespace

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
    // Without CancelIoEx (Windows XP) nothing can reach the blocked read: the handle belongs
    // to Thrift's transport, so closing it here would close it twice.
    if (CancelIoExFn cancel = CancelIoExEntry()) cancel(self->pipe_, nullptr);
}

}  // namespace traylink
