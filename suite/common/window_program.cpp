/*
 * Runs a program whose only presence is a window that is never shown, from its start entry in the
 * journal to its exit entry. RunWindowProgram fills the two globals, creates the window and pumps
 * messages, while WindowProc journals incoming requests through those same globals. WM_CLOSE and a
 * matching WM_COPYDATA both destroy the window, which ends the loop.
 */
#include "window_program.h"

#include <shellapi.h>

#include "journal.h"

namespace suite {
namespace {

// Borrowed from the caller of RunWindowProgram, so that struct must outlive the message loop. Set
// before the window exists, since WindowProc has no other way to reach it.
const WindowProgram* g_program = nullptr;
std::wstring g_suiteFolder;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            JournalEvent(g_suiteFolder, g_program->component, L"close");
            ::DestroyWindow(window);
            return 0;
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            JournalEvent(g_suiteFolder, g_program->component, L"copydata",
                         {{L"id", Number(static_cast<unsigned long>(data ? data->dwData : 0))}});
            // The middle test keeps 0 meaning "none": without it, a message with dwData 0 would
            // match an exitCopyDataId of 0 and end the program.
            if (data && g_program->exitCopyDataId && data->dwData == g_program->exitCopyDataId)
                ::DestroyWindow(window);
            return TRUE;
        }
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int RunWindowProgram(const WindowProgram& program) {
    g_program = &program;
    g_suiteFolder = SuiteFolderOf(nullptr, program.folderDepth);
    JournalEvent(g_suiteFolder, program.component, L"start",
                 {{L"pid", Number(::GetCurrentProcessId())}, {L"args", ::GetCommandLineW()}});

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = program.className;
    ::RegisterClassW(&windowClass);
    // Without WS_VISIBLE the window stays hidden, yet with no parent it is top-level, so
    // EnumWindows still reaches it.
    HWND window = ::CreateWindowExW(0, program.className, program.component, WS_OVERLAPPED, 0, 0, 10, 10,
                                    nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        JournalEvent(g_suiteFolder, program.component, L"failed", {{L"error", Number(::GetLastError())}});
        return 1;
    }
    if (program.onStarted) program.onStarted(window, g_suiteFolder);

    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 on error; comparing with > 0 ends the loop on both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    JournalEvent(g_suiteFolder, program.component, L"exit",
                 {{L"code", Number(static_cast<unsigned long>(message.wParam))}});
    return static_cast<int>(message.wParam);
}

void AddSuiteTrayIcon(HWND window, const std::wstring& suiteFolder, const wchar_t* component) {
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = 5769;
    icon.uFlags = NIF_ICON | NIF_TIP;
    icon.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    lstrcpynW(icon.szTip, L"Tarvo Halvex", ARRAYSIZE(icon.szTip));
    const BOOL added = ::Shell_NotifyIconW(NIM_ADD, &icon);
    JournalEvent(suiteFolder, component, L"icon", {{L"added", added ? L"1" : L"0"}});
}

}  // namespace suite
