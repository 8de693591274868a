#pragma once
// An owning pointer to a COM-style object, and the reference count such objects keep. Any
// type with a Release() method fits, also the suite's own objects that count nothing and are
// destroyed by their one Release.
#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace fw {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds (a fresh object, an out-parameter).
    explicit ComPtr(T* adopted) : ptr_(adopted) {}
    // Takes a reference of its own to an object the caller keeps (needs AddRef).
    static ComPtr Retain(T* borrowed) {
        if (borrowed) borrowed->AddRef();
        return ComPtr(borrowed);
    }
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    void reset() {
        if (T* old = std::exchange(ptr_, nullptr)) old->Release();
    }
    // Releases the current object and hands out the address for an out-parameter.
    T** put() {
        reset();
        return &ptr_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    // A further reference for an out-parameter; this pointer keeps its own.
    template <typename U>
    void copy_to(U** out) const {
        if (ptr_) ptr_->AddRef();
        *out = ptr_;
    }

private:
    T* ptr_ = nullptr;
};

// Starts at one reference, for the creator. Interlocked although the archive library calls
// from one thread: its multi-threaded decoders may hold a stream on a helper thread.
class CRefCount {
public:
    ULONG Add() { return ::InterlockedIncrement(&refs_); }
    // Drops one reference and deletes owner with the last (owner befriends this class).
    template <typename T>
    ULONG Release(T* owner) {
        const LONG left = ::InterlockedDecrement(&refs_);
        if (left == 0) delete owner;
        return static_cast<ULONG>(left);
    }

private:
    LONG refs_ = 1;
};

}  // namespace fw
