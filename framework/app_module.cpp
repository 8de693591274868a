/*
 * Keeps a map from thread id to message loop behind a critical section, so a thread can add, find
 * and remove only its own entry. Init or the first AddMessageLoop creates the lock; until then a
 * lookup gives null and a removal does nothing. Term empties the map but keeps the lock for later
 * calls.
 */
#include "framework/app_module.h"

namespace fw {

void CAppModule::Init(HINSTANCE instance) {
    instance_ = instance;
    if (!lockReady_) {
        ::InitializeCriticalSection(&lock_);
        lockReady_ = true;
    }
}

void CAppModule::Term() {
    if (!lockReady_) return;
    ::EnterCriticalSection(&lock_);
    loops_.clear();
    ::LeaveCriticalSection(&lock_);
}

bool CAppModule::AddMessageLoop(CMessageLoop* loop) {
    if (!lockReady_) Init(nullptr);
    ::EnterCriticalSection(&lock_);
    // emplace leaves an existing entry alone: a thread's second loop is refused with false until
    // the first is removed.
    bool added = loops_.emplace(::GetCurrentThreadId(), loop).second;
    ::LeaveCriticalSection(&lock_);
    return added;
}

void CAppModule::RemoveMessageLoop() {
    if (!lockReady_) return;
    ::EnterCriticalSection(&lock_);
    loops_.erase(::GetCurrentThreadId());
    ::LeaveCriticalSection(&lock_);
}

CMessageLoop* CAppModule::GetMessageLoop() const {
    if (!lockReady_) return nullptr;
    ::EnterCriticalSection(&lock_);
    auto it = loops_.find(::GetCurrentThreadId());
    CMessageLoop* loop = it == loops_.end() ? nullptr : it->second;
    ::LeaveCriticalSection(&lock_);
    return loop;
}

CAppModule& Module() {
    static CAppModule module;
    return module;
}

}  // namespace fw
