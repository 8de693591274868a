#pragma once
// Move-only owners for Win32 handles. Each handle kind is one alias over a close policy, so
// no code path closes a handle by hand and another forgets to.
#include <windows.h>
// Needs windows.h first.
#include <wincrypt.h>

#include <utility>

namespace fw {

// Policy: `using Type`, `static Type Empty()`, `static void Close(Type)`.
template <typename Policy>
class UniqueHandle {
public:
    using T = typename Policy::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(T value) : value_(value) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Policy::Empty(); }

    // Closes the current handle (if any) and takes ownership of value.
    void reset(T value = Policy::Empty()) {
        T old = std::exchange(value_, value);
        if (old != Policy::Empty()) Policy::Close(old);
    }
    // Gives up ownership without closing.
    T release() { return std::exchange(value_, Policy::Empty()); }
    // Closes the current handle and returns the address for an out-parameter.
    T* put() {
        reset();
        return &value_;
    }

private:
    T value_ = Policy::Empty();
};

template <typename T, typename Closer, bool InvalidIsEmpty = false>
struct HandlePolicy {
    using Type = T;
    static T Empty() {
        if constexpr (InvalidIsEmpty)
            return INVALID_HANDLE_VALUE;
        else
            return T();
    }
    static void Close(T value) { Closer()(value); }
};

struct CloseHandleCall {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
struct FindCloseCall {
    void operator()(HANDLE h) const { ::FindClose(h); }
};
struct RegCloseCall {
    void operator()(HKEY h) const { ::RegCloseKey(h); }
};
struct FreeLibraryCall {
    void operator()(HMODULE h) const { ::FreeLibrary(h); }
};
struct DeleteObjectCall {
    void operator()(HGDIOBJ h) const { ::DeleteObject(h); }
};
struct DeleteDcCall {
    void operator()(HDC h) const { ::DeleteDC(h); }
};
struct DestroyWindowCall {
    void operator()(HWND h) const { ::DestroyWindow(h); }
};
struct DestroyIconCall {
    void operator()(HICON h) const { ::DestroyIcon(h); }
};
struct LocalFreeCall {
    void operator()(HLOCAL h) const { ::LocalFree(h); }
};
struct GlobalFreeCall {
    void operator()(HGLOBAL h) const { ::GlobalFree(h); }
};
struct CloseServiceCall {
    void operator()(SC_HANDLE h) const { ::CloseServiceHandle(h); }
};
struct CertCloseStoreCall {
    void operator()(HCERTSTORE h) const { ::CertCloseStore(h, 0); }
};
struct CryptMsgCloseCall {
    void operator()(HCRYPTMSG h) const { ::CryptMsgClose(h); }
};
struct CertFreeContextCall {
    void operator()(PCCERT_CONTEXT h) const { ::CertFreeCertificateContext(h); }
};
struct CryptReleaseContextCall {
    void operator()(HCRYPTPROV h) const { ::CryptReleaseContext(h, 0); }
};
struct CryptDestroyHashCall {
    void operator()(HCRYPTHASH h) const { ::CryptDestroyHash(h); }
};

using UniqueHandleNull =
    UniqueHandle<HandlePolicy<HANDLE, CloseHandleCall>>;  // threads, events, mutexes, processes
using UniqueFile = UniqueHandle<HandlePolicy<HANDLE, CloseHandleCall, true>>;
using UniqueFind = UniqueHandle<HandlePolicy<HANDLE, FindCloseCall, true>>;
using UniqueHkey = UniqueHandle<HandlePolicy<HKEY, RegCloseCall>>;
using UniqueModule = UniqueHandle<HandlePolicy<HMODULE, FreeLibraryCall>>;
using UniqueGdiObject = UniqueHandle<HandlePolicy<HGDIOBJ, DeleteObjectCall>>;
using UniqueBitmap = UniqueHandle<HandlePolicy<HBITMAP, DeleteObjectCall>>;
using UniqueFont = UniqueHandle<HandlePolicy<HFONT, DeleteObjectCall>>;
using UniqueRegion = UniqueHandle<HandlePolicy<HRGN, DeleteObjectCall>>;
using UniqueDc = UniqueHandle<HandlePolicy<HDC, DeleteDcCall>>;
using UniqueWindow = UniqueHandle<HandlePolicy<HWND, DestroyWindowCall>>;
using UniqueIcon = UniqueHandle<HandlePolicy<HICON, DestroyIconCall>>;
using UniqueLocal = UniqueHandle<HandlePolicy<HLOCAL, LocalFreeCall>>;
using UniqueGlobal = UniqueHandle<HandlePolicy<HGLOBAL, GlobalFreeCall>>;
using UniqueService = UniqueHandle<HandlePolicy<SC_HANDLE, CloseServiceCall>>;  // also the manager
using UniqueCertStore = UniqueHandle<HandlePolicy<HCERTSTORE, CertCloseStoreCall>>;
using UniqueCryptMsg = UniqueHandle<HandlePolicy<HCRYPTMSG, CryptMsgCloseCall>>;
using UniqueCertContext = UniqueHandle<HandlePolicy<PCCERT_CONTEXT, CertFreeContextCall>>;
using UniqueCryptProv = UniqueHandle<HandlePolicy<HCRYPTPROV, CryptReleaseContextCall>>;
using UniqueCryptHash = UniqueHandle<HandlePolicy<HCRYPTHASH, CryptDestroyHashCall>>;

// Both handles CreateProcess hands out, closed together.
class UniqueProcessInformation {
public:
    UniqueProcessInformation() = default;
    ~UniqueProcessInformation() { reset(); }
    UniqueProcessInformation(const UniqueProcessInformation&) = delete;
    UniqueProcessInformation& operator=(const UniqueProcessInformation&) = delete;
    UniqueProcessInformation(UniqueProcessInformation&& other) noexcept
        : info_(std::exchange(other.info_, PROCESS_INFORMATION{})) {}
    UniqueProcessInformation& operator=(UniqueProcessInformation&& other) noexcept {
        if (this != &other) {
            reset();
            info_ = std::exchange(other.info_, PROCESS_INFORMATION{});
        }
        return *this;
    }

    HANDLE process() const { return info_.hProcess; }
    HANDLE thread() const { return info_.hThread; }

    void reset() {
        if (info_.hThread) ::CloseHandle(info_.hThread);
        if (info_.hProcess) ::CloseHandle(info_.hProcess);
        info_ = {};
    }
    // Closes both handles and returns the structure for CreateProcess to fill.
    PROCESS_INFORMATION* put() {
        reset();
        return &info_;
    }

private:
    PROCESS_INFORMATION info_ = {};
};

// A window's DC from GetDC (the screen's for a null window), released at scope exit.
class ScopedWindowDc {
public:
    explicit ScopedWindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~ScopedWindowDc() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a DC for the lifetime of the scope.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
    ~ScopedSelect() { ::SelectObject(dc_, old_); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Runs a callable at scope exit, on every path out.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

}  // namespace fw
