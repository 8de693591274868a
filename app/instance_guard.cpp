/*
 * Uses the existence of a named mutex as the sign of a running installer; a taken guard lasts as
 * long as its handle is kept.
 */
#include "app/instance_guard.h"

namespace app {

fw::UniqueHandleNull TakeGuard(const wchar_t* name) {
    fw::UniqueHandleNull mutex(::CreateMutexW(nullptr, TRUE, name));
    // Creating an existing name still succeeds, so only the last error tells the two cases apart.
    if (mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::ReleaseMutex(mutex.get());
        mutex.reset();
    }
    return mutex;
}

bool GuardExists(const wchar_t* name) {
    fw::UniqueHandleNull mutex(::CreateMutexW(nullptr, FALSE, name));
    return mutex && ::GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace app
