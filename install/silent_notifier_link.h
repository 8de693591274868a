#pragma once
// What the silent installation needs of the notifier that the window layer provides: a
// window to post WM_INSTALL_DONE to and a message loop that ends some time after it.
#include <windows.h>

namespace install {

class ISilentNotifier {
public:
    // Creates the notifier's hidden window; false when it cannot.
    virtual bool Create() = 0;
    virtual HWND Window() const = 0;
    // Runs the notifier's message loop on the calling thread until it ends; false when there
    // is no window.
    virtual bool RunLoop() = 0;

protected:
    ~ISilentNotifier() = default;
};

}  // namespace install
