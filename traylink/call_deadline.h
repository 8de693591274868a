#pragma once
// A bound on one blocking call over a pipe. Thrift's pipe transport waits for the peer
// without any limit; a tray service that accepts a connection and never answers would hang
// the installation. When the deadline passes, the pending I/O of the pipe is cancelled and
// the blocked read fails with a transport exception.
#include <windows.h>

namespace traylink {

class CCallDeadline {
public:
    // Arms the deadline on pipe (no effect for an invalid handle or when no timer is available).
    CCallDeadline(HANDLE pipe, DWORD timeoutMs);
    // Disarms it; waits for a cancellation that is running at that moment.
    ~CCallDeadline();
    CCallDeadline(const CCallDeadline&) = delete;
    CCallDeadline& operator=(const CCallDeadline&) = delete;

    bool Expired() const { return expired_ != 0; }

private:
    static void CALLBACK OnExpired(void* self, BOOLEAN);

    HANDLE pipe_;
    HANDLE timer_ = nullptr;
    volatile LONG expired_ = 0;
};

}  // namespace traylink
