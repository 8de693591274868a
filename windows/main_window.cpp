/*
 * Holds the interactive window's whole life: it creates the window, runs its loop and copies the
 * outcome out before the inner block destroys the window.
 */
#include "windows/main_window.h"

#include "framework/app_module.h"
#include "framework/message_loop.h"
#include "framework/run_log.h"
#include "windows/main_dlg.h"

namespace windows {

int RunMainWindow(int showCommand, MainWindowOutcome* outcome) {
    fw::CMessageLoop loop;
    fw::Module().AddMessageLoop(&loop);
    int code = 0;
    {
        CMainDlg window;
        HWND handle = window.Create();
        if (handle) ::ShowWindow(handle, showCommand);
        // A window that closed itself during creation has posted its quit already, so the loop
        // must run to take it.
        if (handle || window.QuitPosted()) {
            code = loop.Run();
        } else {
            fw::LogStep(L"main window cannot be created (error %lu)", ::GetLastError());
        }
        if (outcome) *outcome = window.Outcome();
    }
    fw::Module().RemoveMessageLoop();
    fw::LogStep(L"main window: loop ended with %d", code);
    return code;
}

}  // namespace windows
