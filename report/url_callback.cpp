/*
 * Cuts a report download off from inside its progress calls and signals its end through one event.
 * At the deadline or the end of the data the outcome is stored before the event is set, so whoever
 * waits on done_ finds Result settled.
 */
#include "report/url_callback.h"

namespace report {

CUrlCallback::CUrlCallback(HANDLE done, DWORD deadlineMs)
    : done_(done), start_(::GetTickCount()), deadlineMs_(deadlineMs) {}

HRESULT CUrlCallback::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IBindStatusCallback)) {
        *object = static_cast<IBindStatusCallback*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CUrlCallback::OnProgress(ULONG, ULONG, ULONG statusCode, LPCWSTR) {
    // Elapsed time rather than an end tick, so the tick counter's wrap cannot matter.
    if (::GetTickCount() - start_ > deadlineMs_) {
        result_ = E_ABORT;
        ::SetEvent(done_);
        // A failure returned from OnProgress makes urlmon cancel the download.
        return E_ABORT;
    }
    if (statusCode == BINDSTATUS_ENDDOWNLOADDATA || statusCode == BINDSTATUS_ENDDOWNLOADCOMPONENTS) {
        result_ = S_OK;
        ::SetEvent(done_);
    }
    return S_OK;
}

// Leaves result_ alone: a download that fails before the end of its data stays E_PENDING, yet the
// event still frees the waiter.
HRESULT CUrlCallback::OnStopBinding(HRESULT, LPCWSTR) {
    ::SetEvent(done_);
    return S_OK;
}

}  // namespace report
