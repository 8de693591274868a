#include "report/url_request.h"

#include <urlmon.h>

#include "framework/pumping_wait.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "report/url_callback.h"

namespace report {
namespace {

constexpr DWORD kCallbackDeadlineMs = 3000;

// Shared by the caller and the request thread; the last of the two to let go frees it. A
// thread whose caller stopped waiting touches nothing else of the process, so it can simply
// be left to end with the process: terminating it could orphan a lock of the heap or the
// network stack in the middle of a call, which the teardown would then wait on forever.
struct RequestState {
    LONG refs = 2;
    std::wstring url;
    bool withDeadline = false;
    HRESULT result = E_PENDING;
};

void Release(RequestState* state) {
    if (::InterlockedDecrement(&state->refs) == 0) delete state;
}

HRESULT DownloadAndDiscard(const std::wstring& url, IBindStatusCallback* callback) {
    wchar_t cached[MAX_PATH] = {};
    HRESULT result = ::URLDownloadToCacheFileW(nullptr, url.c_str(), cached, MAX_PATH, 0, callback);
    if (SUCCEEDED(result) && cached[0]) ::DeleteFileW(cached);
    return result;
}

HRESULT DownloadWithDeadline(const std::wstring& url) {
    fw::UniqueHandleNull done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) return DownloadAndDiscard(url, nullptr);
    CUrlCallback callback(done.get(), kCallbackDeadlineMs);
    wchar_t cached[MAX_PATH] = {};
    HRESULT result = ::URLDownloadToCacheFileW(nullptr, url.c_str(), cached, MAX_PATH, 0, &callback);
    ::WaitForSingleObject(done.get(), kCallbackDeadlineMs);
    // The answer is never read: whatever reached the cache goes.
    if ((callback.Succeeded() || SUCCEEDED(result)) && cached[0]) ::DeleteFileW(cached);
    return callback.Result() == E_ABORT ? E_ABORT : result;
}

DWORD WINAPI RequestThread(void* parameter) {
    auto* state = static_cast<RequestState*>(parameter);
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT result =
        state->withDeadline ? DownloadWithDeadline(state->url) : DownloadAndDiscard(state->url, nullptr);
    if (SUCCEEDED(com)) ::CoUninitialize();
    ::InterlockedExchange(reinterpret_cast<volatile LONG*>(&state->result), result);
    Release(state);
    return 0;
}

HRESULT RunRequest(const std::wstring& url, DWORD waitMs, bool withDeadline, bool pumpMessages) {
    auto* state = new RequestState();
    state->url = url;
    state->withDeadline = withDeadline;
    DWORD start = ::GetTickCount();
    fw::UniqueHandleNull thread(::CreateThread(nullptr, 0, RequestThread, state, 0, nullptr));
    if (!thread) {
        DWORD error = ::GetLastError();
        delete state;
        fw::LogStep(L"report request %ls: no thread (error %lu)", url.c_str(), error);
        return HRESULT_FROM_WIN32(error);
    }
    HRESULT outcome = kRequestStillRunning;
    const bool ended = pumpMessages
                           ? fw::WaitPumpingMessages(thread.get(), waitMs) == fw::PumpedWait::kSignalled
                           : ::WaitForSingleObject(thread.get(), waitMs) == WAIT_OBJECT_0;
    if (ended) {
        outcome = state->result;
        fw::LogStep(L"report request %ls: %ls (0x%08lX) in %lu ms", url.c_str(),
                    SUCCEEDED(outcome) ? L"answered" : L"failed", static_cast<unsigned long>(outcome),
                    ::GetTickCount() - start);
    } else {
        fw::LogStep(L"report request %ls: no end within %lu ms, left to end with the process", url.c_str(),
                    waitMs);
    }
    Release(state);
    return outcome;
}

}  // namespace

HRESULT SendUrlWithTimeout(const std::wstring& url, DWORD waitMs) {
    return RunRequest(url, waitMs, true, false);
}

HRESULT SendUrlWithoutCallback(const std::wstring& url, DWORD waitMs, bool pumpMessages) {
    return RunRequest(url, waitMs, false, pumpMessages);
}

}  // namespace report
