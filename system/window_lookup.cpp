/*
 * Runs a window search on a second thread of this process and hands the result back through a
 * structure on the caller's stack.
 */
#include "system/window_lookup.h"

#include "framework/unique_handle.h"

namespace sys {
namespace {

struct Lookup {
    const wchar_t* className;
    HWND found;
};

DWORD WINAPI FindWindowThread(void* param) {
    auto* lookup = static_cast<Lookup*>(param);
    lookup->found = ::FindWindowW(lookup->className, nullptr);
    return 0;
}

}  // namespace

HWND FindWindowByClassOnThread(const wchar_t* className) {
    // The thread writes into this local, so the function must not return before the thread has
    // ended.
    Lookup lookup{className, nullptr};
    fw::UniqueHandleNull thread(
        ::CreateRemoteThread(::GetCurrentProcess(), nullptr, 0, FindWindowThread, &lookup, 0, nullptr));
    if (!thread) return nullptr;
    ::WaitForSingleObject(thread.get(), INFINITE);  // FindWindowW sends no message, so it cannot hang
    return lookup.found;
}

}  // namespace sys
