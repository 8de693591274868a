/*
 * Passes open file handles from the thread that writes them to one worker that flushes and closes
 * them, with the queue and the flags shared under lock_. Take queues and wakes, Run drains through
 * FlushQueued, and Finish collects the result of the batch. Finish and the destructor read thread_
 * without the lock, so they and Take belong to one thread.
 */
#include "install/switch/staged_flush.h"

#include <process.h>

#include "framework/run_log.h"
#include "framework/unique_handle.h"

namespace install {

bool FlushFileToDisk(const std::wstring& path) {
    // FlushFileBuffers needs write access. Sharing only reading makes the open fail while another
    // handle can write the file.
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && ::FlushFileBuffers(file.get());
}

CStagedFileFlusher::CStagedFileFlusher() {
    ::InitializeCriticalSection(&lock_);
    wake_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    idle_ = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
}

CStagedFileFlusher::~CStagedFileFlusher() {
    if (thread_) {
        ::EnterCriticalSection(&lock_);
        // Run looks at this only after draining the queue, so files taken earlier are still
        // flushed.
        stopping_ = true;
        ::LeaveCriticalSection(&lock_);
        ::SetEvent(wake_);
        ::WaitForSingleObject(thread_, INFINITE);
        ::CloseHandle(thread_);
    }
    FlushQueued();  // nothing is left unless the thread never started
    if (wake_) ::CloseHandle(wake_);
    if (idle_) ::CloseHandle(idle_);
    ::DeleteCriticalSection(&lock_);
}

void CStagedFileFlusher::Take(HANDLE file) {
    ::EnterCriticalSection(&lock_);
    queue_.push_back(file);
    ::ResetEvent(idle_);
    // Started with the first file; if that fails, thread_ stays null and the next Take tries
    // again.
    if (!thread_ && wake_ && idle_)
        thread_ = reinterpret_cast<HANDLE>(
            ::_beginthreadex(nullptr, 0, &CStagedFileFlusher::Run, this, 0, nullptr));
    const bool threaded = thread_ != nullptr;
    ::LeaveCriticalSection(&lock_);
    if (threaded)
        ::SetEvent(wake_);
    else
        FlushQueued();  // no thread: flushed here, slower but still before the journal
}

bool CStagedFileFlusher::Finish() {
    // Wait before draining: the worker may have popped the last file and still be flushing it, and
    // its failure would come too late for the reading of failed_ below.
    if (thread_) ::WaitForSingleObject(idle_, INFINITE);
    FlushQueued();
    ::EnterCriticalSection(&lock_);
    const bool whole = !failed_;
    failed_ = false;
    ::LeaveCriticalSection(&lock_);
    return whole;
}

void CStagedFileFlusher::FlushQueued() {
    for (;;) {
        ::EnterCriticalSection(&lock_);
        if (queue_.empty()) {
            ::SetEvent(idle_);
            ::LeaveCriticalSection(&lock_);
            return;
        }
        const HANDLE file = queue_.front();
        queue_.pop_front();
        ::LeaveCriticalSection(&lock_);
        // Flushed outside the lock, so that Take does not wait for the disk.
        const bool flushed = ::FlushFileBuffers(file) != FALSE;
        const DWORD error = ::GetLastError();
        const bool closed = ::CloseHandle(file) != FALSE;
        if (!flushed || !closed) {
            fw::LogStep(L"a staged file cannot be flushed to the disk (error %lu)", error);
            ::EnterCriticalSection(&lock_);
            failed_ = true;
            ::LeaveCriticalSection(&lock_);
        }
    }
}

unsigned __stdcall CStagedFileFlusher::Run(void* param) {
    auto* self = static_cast<CStagedFileFlusher*>(param);
    for (;;) {
        ::WaitForSingleObject(self->wake_, INFINITE);
        self->FlushQueued();
        ::EnterCriticalSection(&self->lock_);
        const bool stopping = self->stopping_;
        ::LeaveCriticalSection(&self->lock_);
        if (stopping) return 0;
    }
}

}  // namespace install
