// Test driver that acts inside a Wine prefix's session, as a person or another program would.
//
//   wintool dialogs                     list top-level dialogs: hwnd, caption, texts of children
//   wintool wait-dialog TEXT MS         wait until a dialog shows TEXT (exit 1 on time-out)
//   wintool press TEXT ID               click button ID of the dialog that shows TEXT
//   wintool hold-mutex NAME MS          hold a named mutex for MS milliseconds (prints "held")
//   wintool start-service NAME [ARG...] StartServiceW with the arguments; exit 0 when started
//   wintool run-limited MS EXE [ARG...] run EXE with the limited half of this split token, as
//                                       a standard start under UAC would; exit with its code
//   wintool hold-file PATH MS           keep PATH open with no sharing for MS ms (prints "held")
//   wintool hold-module PATH MS         keep PATH loaded as a module for MS ms (prints "held")
//   wintool windows CLASS               list top-level windows of a class: hwnd, visible, window
//                                       rectangle, owner, extended style, caption
//   wintool post HWND MSG WPARAM LPARAM post a message (numbers decimal or 0x hex); exit 1 when
//                                       HWND is no window
//   wintool foreground                  print the foreground window's hwnd
//   wintool show HWND                   show a window without activating it; exit 1 when HWND
//                                       is no window
//   wintool responds HWND MS            exit 0 when HWND's thread answers a message within MS ms
//   wintool keeps-responding HWND MS LIMIT  for MS ms (or until HWND goes), ask HWND's thread
//                                       every 50 ms for an answer within LIMIT ms: prints
//                                       "late at TIME took MS" for each late answer, then
//                                       "asked N slowest S late L"; exit 0 when none was late
//   wintool accessible HWND             through the accessibility API: the client object of HWND
//                                       and each child's id, role, state, screen place, name
//                                       and value
//   wintool events HWND MS              the focus, value and name events of HWND's client
//                                       children and its alerts for MS ms: "event 0xE CHILD"
//
// TEXT matches any part of the dialog's caption or of a child control's text.
//
// A copy named recorder_*.exe stands in for a program the installer starts (a browser): it
// writes the command line it was given to its own path + ".txt" (UTF-16) and ends.
#include <windows.h>
// After windows.h, whose types it needs.
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, ARRAYSIZE(text));
    return text;
}

BOOL CALLBACK CollectChildText(HWND child, LPARAM param) {
    *reinterpret_cast<std::wstring*>(param) += L" | " + WindowText(child);
    return TRUE;
}

std::wstring DialogTexts(HWND dialog) {
    std::wstring texts = WindowText(dialog);
    EnumChildWindows(dialog, CollectChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, ARRAYSIZE(cls));
    if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

std::vector<HWND> Dialogs() {
    std::vector<HWND> found;
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND FindDialog(const wchar_t* text) {
    for (HWND dialog : Dialogs())
        if (DialogTexts(dialog).find(text) != std::wstring::npos) return dialog;
    return nullptr;
}

void PrintUtf8(const std::wstring& line) {
    int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &out[0], size, nullptr, nullptr);
    std::printf("%s\n", out.c_str());
}

// Wine gives a process its full administrator token, whose linked token is the limited one.
int RunLimited(DWORD waitMs, int argc, wchar_t** argv) {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own)) return 90;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    BOOL haveLinked = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &size);
    CloseHandle(own);
    if (!haveLinked) return 91;
    HANDLE primary = nullptr;
    BOOL duplicated = DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                                       TokenPrimary, &primary);
    CloseHandle(linked.LinkedToken);
    if (!duplicated) return 92;
    std::wstring commandLine;
    for (int i = 0; i < argc; ++i) commandLine += (i ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    BOOL created = CreateProcessAsUserW(primary, argv[0], &commandLine[0], nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &info);
    CloseHandle(primary);
    if (!created) return 93;
    CloseHandle(info.hThread);
    DWORD code = 94;
    if (WaitForSingleObject(info.hProcess, waitMs) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}

struct ClassQuery {
    const wchar_t* name;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOfClass(HWND window, LPARAM param) {
    auto* query = reinterpret_cast<ClassQuery*>(param);
    wchar_t cls[256] = {};
    GetClassNameW(window, cls, ARRAYSIZE(cls));
    if (wcscmp(cls, query->name) == 0) query->found.push_back(window);
    return TRUE;
}

// Numbers as a test writes them: decimal, or hexadecimal after "0x".
ULONG_PTR ParseNumber(const wchar_t* text) { return static_cast<ULONG_PTR>(wcstoull(text, nullptr, 0)); }

// True when this copy is a recorder (and has written what it was given).
bool RecordIfRecorder() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const wchar_t* name = wcsrchr(self, L'\\');
    if (wcsncmp(name ? name + 1 : self, L"recorder_", 9) != 0) return false;
    const std::wstring record = std::wstring(self) + L".txt";
    const wchar_t* commandLine = GetCommandLineW();
    HANDLE file = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, commandLine, static_cast<DWORD>(wcslen(commandLine) * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
    }
    return true;
}

std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

int PrintAccessible(HWND window) {
    IAccessible* client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&client))) ||
        !client)
        return 1;
    long count = 0;
    client->get_accChildCount(&count);
    wchar_t head[96];
    _snwprintf(head, ARRAYSIZE(head), L"children %ld", count);
    PrintUtf8(head);
    for (long id = 1; id <= count; ++id) {
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = id;
        VARIANT role, state;
        VariantInit(&role);
        VariantInit(&state);
        BSTR name = nullptr, value = nullptr;
        client->get_accRole(child, &role);
        client->get_accState(child, &state);
        client->get_accName(child, &name);
        client->get_accValue(child, &value);
        long x = 0, y = 0, w = 0, h = 0;
        client->accLocation(&x, &y, &w, &h, child);
        _snwprintf(head, ARRAYSIZE(head), L"child %ld role=0x%lX state=0x%lX at=%ld,%ld,%ld,%ld name=", id,
                   role.vt == VT_I4 ? role.lVal : -1L, state.vt == VT_I4 ? state.lVal : -1L, x, y, w, h);
        PrintUtf8(head + Text(name) + L" value=" + Text(value));
        SysFreeString(name);
        SysFreeString(value);
    }
    client->Release();
    return 0;
}

HWND g_eventWindow = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window != g_eventWindow || object != OBJID_CLIENT) return;
    std::printf("event 0x%lX %ld\n", static_cast<unsigned long>(event), child);
    std::fflush(stdout);
}

int PrintEvents(HWND window, DWORD ms) {
    g_eventWindow = window;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, OnWinEvent,
                                         process, 0, WINEVENT_OUTOFCONTEXT);
    HWINEVENTHOOK alerts = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, OnWinEvent, process, 0,
                                           WINEVENT_OUTOFCONTEXT);
    if (!hook || !alerts) return 1;
    std::printf("listening\n");
    std::fflush(stdout);
    const DWORD end = GetTickCount() + ms;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - GetTickCount(), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    UnhookWinEvent(alerts);
    UnhookWinEvent(hook);
    return 0;
}

int KeepsResponding(HWND window, DWORD ms, DWORD limitMs) {
    unsigned asked = 0, late = 0;
    DWORD slowest = 0;
    const DWORD end = GetTickCount() + ms;
    while (static_cast<int>(end - GetTickCount()) > 0 && IsWindow(window)) {
        const DWORD start = GetTickCount();
        DWORD_PTR answer = 0;
        // No SMTO_ABORTIFHUNG: a thread that is slow to answer is what is measured.
        const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &answer) != 0;
        const DWORD took = GetTickCount() - start;
        if (!IsWindow(window)) break;
        ++asked;
        if (took > slowest) slowest = took;
        if (!answered || took > limitMs) {
            ++late;
            SYSTEMTIME now;
            GetLocalTime(&now);
            std::printf("late at %02u:%02u:%02u.%03u took %lu\n", now.wHour, now.wMinute, now.wSecond,
                        now.wMilliseconds, static_cast<unsigned long>(took));
        }
        Sleep(50);
    }
    std::printf("asked %u slowest %lu late %u\n", asked, static_cast<unsigned long>(slowest), late);
    return late == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (RecordIfRecorder()) return 0;
    std::wstring verb = argc > 1 ? argv[1] : L"";
    if (verb == L"dialogs" && argc == 2) {
        for (HWND dialog : Dialogs()) {
            HWND owner = GetWindow(dialog, GW_OWNER);
            wchar_t head[64];
            _snwprintf(head, ARRAYSIZE(head), L"%p owner=%p: ", dialog, owner);
            PrintUtf8(head + DialogTexts(dialog));
        }
        return 0;
    }
    if (verb == L"wait-dialog" && argc == 4) {
        DWORD deadline = GetTickCount() + _wtoi(argv[3]);
        while (!FindDialog(argv[2])) {
            if (static_cast<int>(GetTickCount() - deadline) > 0) return 1;
            Sleep(50);
        }
        return 0;
    }
    if (verb == L"press" && argc == 4) {
        HWND dialog = FindDialog(argv[2]);
        if (!dialog) return 1;
        HWND button = GetDlgItem(dialog, _wtoi(argv[3]));
        if (!button) return 1;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(_wtoi(argv[3]), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return 0;
    }
    if (verb == L"hold-mutex" && argc == 4) {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[2]);
        if (!mutex) return 1;
        std::printf("held\n");
        std::fflush(stdout);
        Sleep(_wtoi(argv[3]));
        CloseHandle(mutex);
        return 0;
    }
    if (verb == L"start-service" && argc >= 3) {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
        SC_HANDLE service = manager ? OpenServiceW(manager, argv[2], SERVICE_START) : nullptr;
        BOOL started = service && StartServiceW(service, argc - 3, const_cast<const wchar_t**>(argv + 3));
        if (service) CloseServiceHandle(service);
        if (manager) CloseServiceHandle(manager);
        return started ? 0 : 1;
    }
    if (verb == L"run-limited" && argc >= 4) return RunLimited(_wtoi(argv[2]), argc - 3, argv + 3);
    if ((verb == L"hold-file" || verb == L"hold-module") && argc == 4) {
        HANDLE file = INVALID_HANDLE_VALUE;
        HMODULE module = nullptr;
        if (verb == L"hold-file")
            file =
                CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        else
            module = LoadLibraryExW(argv[2], nullptr, DONT_RESOLVE_DLL_REFERENCES);
        if (file == INVALID_HANDLE_VALUE && !module) return 1;
        std::printf("held\n");
        std::fflush(stdout);
        Sleep(_wtoi(argv[3]));
        if (module) FreeLibrary(module);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return 0;
    }
    if (verb == L"windows" && argc == 3) {
        ClassQuery query = {argv[2], {}};
        EnumWindows(CollectOfClass, reinterpret_cast<LPARAM>(&query));
        for (HWND window : query.found) {
            RECT r = {};
            GetWindowRect(window, &r);
            wchar_t head[160];
            _snwprintf(head, ARRAYSIZE(head),
                       L"0x%08lX visible=%d rect=%ld,%ld,%ld,%ld owner=0x%08lX exstyle=0x%08lX: ",
                       static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)),
                       IsWindowVisible(window) ? 1 : 0, r.left, r.top, r.right, r.bottom,
                       static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetWindow(window, GW_OWNER))),
                       static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
            PrintUtf8(head + WindowText(window));
        }
        return 0;
    }
    if (verb == L"post" && argc == 6) {
        HWND window = reinterpret_cast<HWND>(ParseNumber(argv[2]));
        if (!IsWindow(window)) return 1;
        return PostMessageW(window, static_cast<UINT>(ParseNumber(argv[3])),
                            static_cast<WPARAM>(ParseNumber(argv[4])),
                            static_cast<LPARAM>(ParseNumber(argv[5])))
                   ? 0
                   : 1;
    }
    if (verb == L"show" && argc == 3) {
        HWND window = reinterpret_cast<HWND>(ParseNumber(argv[2]));
        if (!IsWindow(window)) return 1;
        ShowWindow(window, SW_SHOWNOACTIVATE);
        return 0;
    }
    if (verb == L"foreground" && argc == 2) {
        std::printf("0x%08lX\n",
                    static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetForegroundWindow())));
        return 0;
    }
    if (verb == L"accessible" && argc == 3) {
        CoInitialize(nullptr);
        return PrintAccessible(reinterpret_cast<HWND>(ParseNumber(argv[2])));
    }
    if (verb == L"events" && argc == 4) return PrintEvents(reinterpret_cast<HWND>(ParseNumber(argv[2])), _wtoi(argv[3]));
    if (verb == L"responds" && argc == 4) {
        HWND window = reinterpret_cast<HWND>(ParseNumber(argv[2]));
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, _wtoi(argv[3]), &answer) ? 0 : 1;
    }
    if (verb == L"keeps-responding" && argc == 5)
        return KeepsResponding(reinterpret_cast<HWND>(ParseNumber(argv[2])), _wtoi(argv[3]), _wtoi(argv[4]));
    std::fprintf(stderr,
                 "usage: wintool dialogs | wait-dialog TEXT MS | press TEXT ID | hold-mutex NAME MS"
                 " | start-service NAME [ARG...] | run-limited MS EXE [ARG...] | hold-file PATH MS"
                 " | hold-module PATH MS | windows CLASS | post HWND MSG WPARAM LPARAM | show HWND"
                 " | foreground | responds HWND MS | keeps-responding HWND MS LIMIT | accessible HWND"
                 " | events HWND MS\n");
    return 2;
}
