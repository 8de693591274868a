// Stand-in for the suite's active-defense component "safemon\DiDaviruRoruvor.exe", which also
// hosts the suite's tray service:
//   /install    (re)registers the Windows service "DiDaviruRoruvor" and ends
//   /service    runs as that service (the control manager starts it so; "install" arrives as
//               its start argument) and serves QTrayService on the tray service's pipe
//   (nothing)   serves the tray service as an ordinary process
// stopService and the stop control end it. Options of standins.ini, section [activedefense]:
// tray_silent=1 accepts tray connections and never answers, ignore_stop=1 ignores both stop
// requests, hang_install=1 makes /install take 20 s. [tray] auth_key is the number SetAuthKey
// must carry. Every call is journalled with its arguments (the key only as accepted or not).
#include <windows.h>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TThreadedServer.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TPipeServer.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>

#include "../common/journal.h"
#include "service_host.h"
#include "traylink/QTrayService.h"

namespace {

constexpr wchar_t kComponent[] = L"activedefense";
constexpr wchar_t kServiceName[] = L"DiDaviruRoruvor";

std::wstring g_folder;
HANDLE g_ownStopEvent = nullptr;
HANDLE g_stopEvent = nullptr;  // the one the tray service's run waits on

std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(size, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

std::wstring Hex(const std::string& bytes) {
    std::wstring out;
    for (unsigned char byte : bytes) {
        wchar_t pair[3];
        _snwprintf(pair, 3, L"%02x", byte);
        out.append(pair, 2);
    }
    return out;
}

std::wstring Signed(int32_t value) {
    wchar_t text[16];
    _snwprintf(text, 16, L"%d", value);
    return text;
}

// The tray service's pipe, written from the suite's own formula.
std::string TrayPipeName() {
    wchar_t windows[MAX_PATH] = {};
    DWORD serial = 0x1234ABCD;
    UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        if (iswalpha(windows[0])) windows[3] = 0;
        DWORD read = 0;
        if (::GetVolumeInformationW(windows, nullptr, 0, &read, nullptr, nullptr, nullptr, 0)) serial = read;
    }
    const DWORD mixed = serial + 0x9CD4FF90u;
    char name[96];
    std::snprintf(
        name, sizeof(name), "\\\\.\\pipe\\{%08lX-%04X-%04X-%04lX-%04lX%08lX}_",
        static_cast<unsigned long>(serial + 0x3F793C2Au), static_cast<unsigned>((serial - 0x7D11u) & 0xFFFF),
        static_cast<unsigned>(((serial >> 16) + 0x4BCFu) & 0xFFFF), static_cast<unsigned long>(mixed >> 16),
        static_cast<unsigned long>(mixed & 0xFFFF), static_cast<unsigned long>(serial + 0xCA529538u));
    return name;
}

// A service's threads start on a desktop of their own; the tray windows live on the user's.
void UseInteractiveDesktop() {
    static thread_local bool done = false;
    if (done) return;
    done = true;
    if (HWINSTA station = ::OpenWindowStationW(L"WinSta0", FALSE, MAXIMUM_ALLOWED))
        ::SetProcessWindowStation(station);
    if (HDESK desktop = ::OpenDesktopW(L"Default", 0, FALSE, MAXIMUM_ALLOWED)) ::SetThreadDesktop(desktop);
}

struct Delivery {
    std::wstring className;
    COPYDATASTRUCT data;
    int delivered = 0;
};

BOOL CALLBACK DeliverTo(HWND window, LPARAM param) {
    auto* delivery = reinterpret_cast<Delivery*>(param);
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, ARRAYSIZE(name));
    if (delivery->className == name) {
        DWORD_PTR result = 0;
        if (::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&delivery->data),
                                  SMTO_ABORTIFHUNG, 2000, &result))
            ++delivery->delivered;
    }
    return TRUE;
}

void StopSoon() {
    // After the answer has left: the caller is waiting for it.
    std::thread([] {
        ::Sleep(200);
        ::SetEvent(g_stopEvent);
    }).detach();
}

class CTrayService : public qtray::QTrayServiceNull {
public:
    void RegisterClient(qtray::QRegResult& result, const std::string& pipe, int32_t pid, int32_t handle,
                        int32_t type) override {
        suite::JournalEvent(g_folder, kComponent, L"RegisterClient",
                            {{L"pipe", Widen(pipe)},
                             {L"pid", Signed(pid)},
                             {L"handle", Signed(handle)},
                             {L"type", Signed(type)}});
        result.iResult = 0;
        result.iAccepted = 1;
    }
    int32_t SetAuthKey(int32_t pid, int32_t key) override {
        const bool accepted = Signed(key) == suite::StandInOption(g_folder, L"tray", L"auth_key");
        suite::JournalEvent(g_folder, kComponent, L"SetAuthKey",
                            {{L"pid", Signed(pid)}, {L"key", accepted ? L"accepted" : L"rejected"}});
        return accepted ? 1 : 0;
    }
    int32_t SendMsg2Users(int32_t session, const std::string& windowClass, const std::string& window,
                          int32_t message, int32_t wParam, int32_t lParam,
                          const qtray::QWndCopyData& copyData) override {
        Delivery delivery;
        delivery.className.assign(reinterpret_cast<const wchar_t*>(windowClass.data()),
                                  windowClass.size() / 2);
        delivery.className.resize(wcsnlen(delivery.className.c_str(), delivery.className.size()));
        delivery.data.dwData = static_cast<ULONG_PTR>(static_cast<uint32_t>(copyData.dwMsgID));
        delivery.data.cbData = static_cast<DWORD>(copyData.blobBuffer.size());
        delivery.data.lpData = const_cast<char*>(copyData.blobBuffer.data());
        if (message == WM_COPYDATA) {
            UseInteractiveDesktop();
            ::EnumWindows(DeliverTo, reinterpret_cast<LPARAM>(&delivery));
        }
        wchar_t id[16];
        _snwprintf(id, 16, L"0x%08X", static_cast<unsigned>(copyData.dwMsgID));
        suite::JournalEvent(g_folder, kComponent, L"SendMsg2Users",
                            {{L"session", Signed(session)},
                             {L"class", delivery.className},
                             {L"class_bytes", Hex(windowClass)},
                             {L"window", Widen(window)},
                             {L"message", Signed(message)},
                             {L"wparam", Signed(wParam)},
                             {L"lparam", Signed(lParam)},
                             {L"copy_id", id},
                             {L"copy_size", Signed(copyData.dwBufferSize)},
                             {L"blob", Signed(static_cast<int32_t>(copyData.blobBuffer.size()))},
                             {L"delivered", Signed(delivery.delivered)}});
        return delivery.delivered;
    }
    bool stopService() override {
        const bool ignore = suite::StandInFlag(g_folder, kComponent, L"ignore_stop");
        suite::JournalEvent(g_folder, kComponent, L"stopService", {{L"ignored", ignore ? L"1" : L"0"}});
        if (!ignore) StopSoon();
        return true;
    }
};

// A tray service that takes every connection and never reads from it.
void ServeSilently(const std::string& pipeName) {
    for (;;) {
        HANDLE pipe = ::CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                         PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) return;
        if (::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED)
            suite::JournalEvent(g_folder, kComponent, L"silent-connection");
        // deliberately kept open and never read
    }
}

void ServeTray(const std::wstring&, const std::vector<std::wstring>&, HANDLE stopEvent) {
    g_stopEvent = stopEvent;
    const std::string pipeName = TrayPipeName();
    if (suite::StandInFlag(g_folder, kComponent, L"tray_silent")) {
        std::thread(ServeSilently, pipeName).detach();
    } else {
        using namespace apache::thrift;
        GlobalOutput.setOutputFunction([](const char*) {});
        // Never destroyed: a connected client would make the server wait for it.
        auto* server = new server::TThreadedServer(
            std::make_shared<qtray::QTrayServiceProcessor>(std::make_shared<CTrayService>()),
            std::make_shared<transport::TPipeServer>(pipeName),
            std::make_shared<transport::TBufferedTransportFactory>(),
            std::make_shared<protocol::TBinaryProtocolFactory>());
        std::thread([server] {
            try {
                server->serve();
            } catch (const std::exception& error) {
                suite::JournalEvent(g_folder, kComponent, L"tray-failed", {{L"error", Widen(error.what())}});
            }
        }).detach();
    }
    suite::JournalEvent(g_folder, kComponent, L"tray-listening", {{L"pipe", Widen(pipeName)}});
    ::WaitForSingleObject(stopEvent, INFINITE);  // ended by stopService or the stop control
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    g_folder = suite::SuiteFolderOf(nullptr, 1);
    g_ownStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);

    if (std::wcsstr(commandLine, L"/install")) {
        const bool registered =
            suite::RegisterOwnService(kServiceName, L"\"" + std::wstring(self) + L"\" /service");
        suite::JournalEvent(
            g_folder, kComponent, L"install",
            {{L"registered", registered ? L"1" : L"0"}, {L"pid", suite::Number(::GetCurrentProcessId())}});
        if (suite::StandInFlag(g_folder, kComponent, L"hang_install")) ::Sleep(20000);
        return 0;
    }
    if (std::wcsstr(commandLine, L"/service")) {
        suite::ServiceProgram program = {kServiceName, kComponent, 1, ServeTray, false, false};
        program.ignoreStop = suite::StandInFlag(g_folder, kComponent, L"ignore_stop");
        int code = suite::RunService(program);
        ::ExitProcess(code);  // the tray server's threads are not waited for
    }
    suite::JournalEvent(g_folder, kComponent, L"start", {{L"pid", suite::Number(::GetCurrentProcessId())}});
    ServeTray(g_folder, {}, g_ownStopEvent);
    ::ExitProcess(0);
}
