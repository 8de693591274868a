/*
 * Gives a silent run a hidden window, a blinking notification icon and a message loop. Create
 * comes before RunLoop, which returns once a quit message arrives; Destroy then takes down the
 * icon, the shutdown block and the window. In a silent run with the suite installed, a request to
 * end the session is refused and answered with a notice posted to the window itself. The
 * installation-done message lifts the block and starts the timer that ends the loop. Icon, tip and
 * balloon share record_, whose uFlags select the fields a call applies.
 */
#include "windows/silent_notifier.h"

#include <shlwapi.h>

#include <string>

#include "config/installer_config.h"
#include "config/language.h"
#include "framework/file_version.h"
#include "framework/gdiplus_flat.h"
#include "framework/message_loop.h"
#include "framework/run_log.h"
#include "skin/message_box.h"
#include "system/os_version.h"

namespace windows {
namespace {

using config::GetString;

constexpr UINT kIconBlinkA = 509;
constexpr UINT kIconBlinkB = 510;
constexpr UINT kWindowIcon = 128;
constexpr UINT kNotifyIconId = 1;
constexpr UINT kNotifyCallbackMessage = 1;  // the window does not answer it: the icon has no menu
constexpr UINT_PTR kBlinkTimer = 100;
constexpr UINT kBlinkIntervalMs = 500;
constexpr UINT_PTR kEndTimer = 200;
constexpr UINT kEndDelayMs = 5000;
constexpr wchar_t kHintsKey[] = L"Software\\TarvoHalvex\\Experience";

// Set while the pre-Vista notice box is open, so a second notice does not stack another.
bool g_fallbackNoticeOpen = false;

// Loaded without LR_SHARED, the icon belongs to the caller: the returned owner must live as long
// as record_ or the window uses the handle.
fw::UniqueIcon LoadIconSized(UINT id, int widthMetric, int heightMetric) {
    return fw::UniqueIcon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                                          IMAGE_ICON, ::GetSystemMetrics(widthMetric),
                                                          ::GetSystemMetrics(heightMetric), 0)));
}

// capacity counts the terminator: a 128-character target takes at most 127 characters, and longer
// text is cut.
void CopyText(wchar_t* target, size_t capacity, const std::wstring& text) {
    ::lstrcpynW(target, text.c_str(), static_cast<int>(capacity));
}

// Decides whether the notifier is active: without both settings no icon is added, the session may
// end and WM_CLOSE gets its default handling.
bool IsSilentSuiteRun() { return config::Config().silent && config::Config().suiteInstalled; }

}  // namespace

CSilentMsgHanlder::CSilentMsgHanlder() {
    iconA_ = LoadIconSized(kIconBlinkA, SM_CXSMICON, SM_CYSMICON);
    iconB_ = LoadIconSized(kIconBlinkB, SM_CXSMICON, SM_CYSMICON);
    record_.cbSize = sizeof(record_);
    record_.uID = kNotifyIconId;
    record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record_.uCallbackMessage = kNotifyCallbackMessage;
    record_.hIcon = iconA_.get();
    CopyText(record_.szTip, 128, GetString(L"ID_UPDATE_PROMPT"));
    CopyText(record_.szInfoTitle, 64, GetString(L"title"));
    // In milliseconds; Windows ignores it from Vista on.
    record_.uTimeout = 5000;
}

CSilentMsgHanlder::~CSilentMsgHanlder() { Destroy(); }

// A top-level popup, not a message-only window, which would get no broadcasts and so miss
// WM_QUERYENDSESSION.
bool CSilentMsgHanlder::Create() {
    if (!fw::CWindowImpl::Create(::GetDesktopWindow(), nullptr, L"", WS_POPUP, WS_EX_WINDOWEDGE))
        return false;
    std::wstring title = GetString(L"title");
    if (title.empty()) title = L"Tarvo Halvex";
    ::SetWindowTextW(Handle(), title.c_str());
    windowIconBig_ = LoadIconSized(kWindowIcon, SM_CXICON, SM_CYICON);
    windowIconSmall_ = LoadIconSized(kWindowIcon, SM_CXSMICON, SM_CYSMICON);
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowIconBig_.get()));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowIconSmall_.get()));
    // From here on Destroy has an icon to delete: it tests this handle, not iconAdded_.
    record_.hWnd = Handle();
    return IsWindow();
}

bool CSilentMsgHanlder::RunLoop() {
    if (!IsWindow()) return false;
    if (IsSilentSuiteRun()) {
        WriteSuiteHints();
        // Without a notification area the run goes on: the blink timer still ticks, but OnTimer
        // then leaves the shell alone.
        iconAdded_ = ::Shell_NotifyIconW(NIM_ADD, &record_) != FALSE;
        fw::LogStep(L"notifier: icon %ls", iconAdded_ ? L"shown" : L"not shown (no notification area)");
        ::SetTimer(Handle(), kBlinkTimer, kBlinkIntervalMs, nullptr);
    }
    // Tells OnDestroy that a loop is there to be ended. Cleared afterwards, so that Destroy does
    // not leave a stray WM_QUIT for the thread's next loop.
    looping_ = true;
    fw::CMessageLoop().Run();
    looping_ = false;
    fw::LogStep(L"notifier: loop ended");
    return true;
}

// The icon and the block go first because both need the live window handle. A second call, such as
// the destructor's, finds everything released and does nothing.
void CSilentMsgHanlder::Destroy() {
    if (record_.hWnd) {
        record_.uFlags = 0;
        ::Shell_NotifyIconW(NIM_DELETE, &record_);
        iconAdded_ = false;
    }
    LiftBlock();
    record_.hIcon = nullptr;
    iconA_.reset();
    iconB_.reset();
    if (IsWindow()) DestroyWindow();
    record_.hWnd = nullptr;
    // WM_SETICON does not hand over ownership, so these are freed only after the window is gone.
    windowIconBig_.reset();
    windowIconSmall_.reset();
}

void CSilentMsgHanlder::WriteSuiteHints() {
    DWORD high = 0, low = 0;
    wchar_t zazaz[MAX_PATH] = {};
    if (!::PathCombineW(zazaz, config::Config().suiteFolder.c_str(), L"ZaZaz.dll") ||
        !fw::GetFileVersionPair(zazaz, high, low))
        return;
    // The high half packs two numbers: 0x00050001 is 5.1 and takes the first branch, 0x00050002 is
    // 5.2 and takes the second; from 5.3 on nothing is written.
    const DWORD major = HIWORD(high), minor = LOWORD(high);
    fw::UniqueHkey key;
    if (major < 5 || (major == 5 && minor < 2)) {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kHintsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                              nullptr) != ERROR_SUCCESS)
            return;
        const DWORD one = 1;
        ::RegSetValueExW(key.get(), L"UpgradePrompt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                         sizeof(one));
        fw::LogStep(L"notifier: suite %lu.%lu, UpgradePrompt set", major, minor);
    } else if (major == 5 && minor == 2) {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kHintsKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                              nullptr, key.put(), nullptr) != ERROR_SUCCESS)
            return;
        DWORD tips = 0, bytes = sizeof(tips);
        // A value that is missing or not four bytes long counts as 0.
        if (::RegQueryValueExW(key.get(), L"ShowTipsValue", nullptr, nullptr, reinterpret_cast<BYTE*>(&tips),
                               &bytes) != ERROR_SUCCESS ||
            bytes != sizeof(tips))
            tips = 0;
        // Adds one bit and keeps the others: 3 becomes 11, and 8 stays 8.
        tips |= 8;
        ::RegSetValueExW(key.get(), L"ShowTipsValue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tips),
                         sizeof(tips));
        fw::LogStep(L"notifier: suite 5.2, ShowTipsValue %lu", tips);
    }
}

LRESULT CSilentMsgHanlder::OnQueryEndSession(UINT, WPARAM, LPARAM lParam, bool&) {
    if (!IsSilentSuiteRun()) return TRUE;
    // ENDSESSION_LOGOFF is one bit that may come with others, hence the mask rather than a
    // comparison.
    Block((static_cast<DWORD>(lParam) & ENDSESSION_LOGOFF) != 0);
    fw::LogStep(L"notifier: end of session refused");
    return FALSE;
}

// Deployment tools end a program by sending WM_CLOSE to its windows. While the update runs that
// is refused like the end of the session; once it is done, it ends the loop at once.
LRESULT CSilentMsgHanlder::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
    // Default handling destroys the window, and OnDestroy then ends the loop.
    if (!IsSilentSuiteRun()) {
        handled = false;
        return 0;
    }
    if (!installDone_) {
        fw::LogStep(L"notifier: close refused while the installation runs");
        return 0;
    }
    ::KillTimer(Handle(), kEndTimer);
    ::PostQuitMessage(0);
    fw::LogStep(L"notifier: closed after the installation");
    return 0;
}

// Whatever took the window, the loop must not wait for a timer or a message that can no
// longer arrive; the installation thread is awaited after the loop.
LRESULT CSilentMsgHanlder::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    if (looping_) {
        fw::LogStep(L"notifier: window gone, loop ends");
        ::PostQuitMessage(0);
    }
    return 0;
}

// The reason is registered once and keeps the first request's wording, but each refusal posts a
// notice. Posting lets WM_QUERYENDSESSION be answered before a balloon or a modal box opens.
void CSilentMsgHanlder::Block(bool logoff) {
    if (!blocking_) {
        blocking_ = true;
        if (sys::IsVistaOrLater()) {
            const std::wstring reason = GetString(logoff ? L"ID_UPDATE_PROMPT_LOGOFF" : L"ID_UPDATE_PROMPT");
            ::ShutdownBlockReasonCreate(Handle(), reason.c_str());  // Vista: system/late_imports.cpp
        }
    }
    ::PostMessageW(Handle(), WM_SHOW_SHUTDOWN_NOTICE, logoff ? 1 : 0, 0);
}

// blocking_ is also set before Vista, where no reason is registered; there it only records that a
// session end was refused.
void CSilentMsgHanlder::LiftBlock() {
    if (!blocking_) return;
    blocking_ = false;
    if (sys::IsVistaOrLater() && IsWindow()) ::ShutdownBlockReasonDestroy(Handle());
}

LRESULT CSilentMsgHanlder::OnShowShutdownNotice(UINT, WPARAM wParam, LPARAM, bool&) {
    const wchar_t* key = wParam == 1 ? L"ID_UPDATE_PROMPT_LOGOFF" : L"ID_UPDATE_PROMPT";
    if (sys::IsVistaOrLater())
        ShowBalloon(key);
    else
        ShowFallbackNotice(key);
    return 0;
}

void CSilentMsgHanlder::ShowBalloon(const wchar_t* textKey) {
    const std::wstring text = GetString(textKey);
    // An empty szInfo would remove a balloon instead of showing one.
    if (text.empty()) return;
    record_.uFlags = NIF_INFO;
    record_.dwInfoFlags = NIIF_INFO;
    CopyText(record_.szInfo, 256, text);
    ::Shell_NotifyIconW(NIM_MODIFY, &record_);
    fw::LogStep(L"notifier: balloon %ls", textKey);
}

void CSilentMsgHanlder::ShowFallbackNotice(const wchar_t* textKey) {
    if (g_fallbackNoticeOpen) return;
    g_fallbackNoticeOpen = true;
    {
        fw::GdiplusScope gdiplus;
        // Must precede GetString below, which reads the text in the active language.
        config::SwitchLanguage(config::Config().activeLanguage);
        fw::LogStep(L"notifier: notice box %ls", textKey);
        skin::ShowSkinMessageBox(::GetDesktopWindow(), config::GetInt(L"poplogo"), GetString(textKey), MB_OK,
                                 std::wstring());
    }
    g_fallbackNoticeOpen = false;
}

LRESULT CSilentMsgHanlder::OnInstallDone(UINT, WPARAM, LPARAM, bool&) {
    installDone_ = true;
    ::KillTimer(Handle(), kBlinkTimer);
    // Read before LiftBlock clears it: only a user whose session end was refused is told that the
    // work is done.
    const bool wasBlocking = blocking_;
    LiftBlock();
    if (wasBlocking) ShowBalloon(L"ID_UPDATE_PROMPT_DONE");
    ::SetTimer(Handle(), kEndTimer, kEndDelayMs, nullptr);
    fw::LogStep(L"notifier: installation done, ending in %u ms", kEndDelayMs);
    return 0;
}

LRESULT CSilentMsgHanlder::OnTimer(UINT, WPARAM timerId, LPARAM, bool& handled) {
    if (timerId == kBlinkTimer) {
        ::KillTimer(Handle(), kBlinkTimer);
        // record_.hIcon is the blink state: it starts at iconA_, so the first tick shows iconB_.
        record_.hIcon = record_.hIcon == iconA_.get() ? iconB_.get() : iconA_.get();
        // Replaces the NIF_INFO that ShowBalloon leaves behind, which would raise the balloon
        // again on every blink.
        record_.uFlags = NIF_ICON;
        if (iconAdded_) ::Shell_NotifyIconW(NIM_MODIFY, &record_);
        ::SetTimer(Handle(), kBlinkTimer, kBlinkIntervalMs, nullptr);
        return 0;
    }
    if (timerId == kEndTimer) {
        ::KillTimer(Handle(), kEndTimer);
        ::PostQuitMessage(0);
        return 0;
    }
    handled = false;
    return 0;
}

}  // namespace windows
