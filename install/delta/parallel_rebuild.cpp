/*
 * Spreads numbered work items over the calling thread and some helpers, while limiting the bytes
 * in flight. Each thread claims the next index from a shared counter, reserves that item's bytes,
 * runs the work and gives the bytes back. The first nonzero code sets a shared flag that stops
 * further starts, but work already running is finished. The run object lives on the caller's
 * stack, so the helpers are waited for before it goes away.
 */
#include "install/delta/parallel_rebuild.h"

#include <windows.h>
#include <process.h>

#include "framework/unique_handle.h"

namespace install {
namespace {

class CRebuildRun {
public:
    CRebuildRun(const std::vector<uint64_t>& bytes, const std::function<int(size_t)>& work,
                std::vector<int>& codes)
        : bytes_(bytes),
          work_(work),
          codes_(codes),
          released_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        ::InitializeCriticalSection(&lock_);
        // Sized before a thread starts, so each thread can later write its own element without a
        // lock.
        codes_.assign(bytes.size(), -1);
    }
    ~CRebuildRun() { ::DeleteCriticalSection(&lock_); }
    CRebuildRun(const CRebuildRun&) = delete;
    CRebuildRun& operator=(const CRebuildRun&) = delete;

    static unsigned __stdcall Thread(void* self) {
        static_cast<CRebuildRun*>(self)->Work();
        return 0;
    }

    void Work() {
        for (;;) {
            // InterlockedIncrement returns the new value, so subtracting 1 gives the first caller
            // index 0, and no two threads get the same index.
            const size_t i = static_cast<size_t>(::InterlockedIncrement(&next_) - 1);
            if (i >= bytes_.size() || failed_) return;
            Reserve(bytes_[i]);
            const int code = work_(i);
            Release(bytes_[i]);
            codes_[i] = code;
            if (code != 0) ::InterlockedExchange(&failed_, 1);
        }
    }

private:
    // Waits until the bytes fit beside those in flight, or nothing is in flight.
    void Reserve(uint64_t bytes) {
        for (;;) {
            ::EnterCriticalSection(&lock_);
            // With 100 MiB in flight, 50 MiB more fit in the 160 MiB budget but 70 must wait. A
            // 200 MiB item passes only through the first test, when nothing is in flight; without
            // that test it would wait forever.
            const bool fits = inFlight_ == 0 || inFlight_ + bytes <= kRebuildMemoryBudget;
            if (fits) inFlight_ += bytes;
            ::LeaveCriticalSection(&lock_);
            if (fits) return;
            // Every release signals, and a waiter only waits while something is in flight.
            ::WaitForSingleObject(released_.get(), INFINITE);
        }
    }

    void Release(uint64_t bytes) {
        ::EnterCriticalSection(&lock_);
        inFlight_ -= bytes;
        ::LeaveCriticalSection(&lock_);
        ::SetEvent(released_.get());
    }

    const std::vector<uint64_t>& bytes_;
    const std::function<int(size_t)>& work_;
    std::vector<int>& codes_;
    // An auto-reset event: a signal set while nobody waits is kept for the next waiter, so a
    // release between the check and the wait is not lost.
    fw::UniqueHandleNull released_;
    CRITICAL_SECTION lock_;
    uint64_t inFlight_ = 0;
    volatile LONG next_ = 0;
    volatile LONG failed_ = 0;
};

}  // namespace

unsigned RebuildThreads() {
    SYSTEM_INFO system = {};
    ::GetSystemInfo(&system);
    return system.dwNumberOfProcessors < 1
               ? 1
               : (system.dwNumberOfProcessors > 8 ? 8 : system.dwNumberOfProcessors);
}

int RunRebuilds(const std::vector<uint64_t>& bytes, unsigned threads, const std::function<int(size_t)>& work,
                std::vector<int>& codes) {
    CRebuildRun run(bytes, work, codes);
    std::vector<fw::UniqueHandleNull> helpers;
    // Counting starts at 1 because the calling thread is a worker too: eight threads for three
    // items start two helpers.
    for (unsigned t = 1; t < threads && t < bytes.size(); ++t) {
        fw::UniqueHandleNull helper(
            reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &CRebuildRun::Thread, &run, 0, nullptr)));
        if (helper) helpers.push_back(std::move(helper));  // fewer threads still finish the work
    }
    run.Work();
    for (const fw::UniqueHandleNull& helper : helpers) ::WaitForSingleObject(helper.get(), INFINITE);
    // Skips the -1 of items that never started, which would otherwise hide the real failure code.
    for (int code : codes)
        if (code > 0) return code;
    return 0;
}

}  // namespace install
