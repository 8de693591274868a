#pragma once
// The bind-status callback of a report download with a deadline.
#include <windows.h>
#include <urlmon.h>

namespace report {

// Lives on the stack of the thread that downloads; the download holds no reference beyond
// its own call, so reference counting is not needed (AddRef and Release answer 1).
class CUrlCallback : public IBindStatusCallback {
public:
    // done: a manual-reset event set when the download ends or is cut off.
    CUrlCallback(HANDLE done, DWORD deadlineMs);

    // S_OK once the end of the data was seen, E_ABORT when the deadline cut the download off,
    // E_PENDING before either.
    HRESULT Result() const { return result_; }
    bool Succeeded() const { return result_ == S_OK; }

    // IUnknown: only IUnknown and IBindStatusCallback are offered.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IBindStatusCallback
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode,
                                         LPCWSTR statusText) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT result, LPCWSTR error) override;
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

private:
    HANDLE done_;
    DWORD start_;
    DWORD deadlineMs_;
    HRESULT result_ = E_PENDING;
};

}  // namespace report
