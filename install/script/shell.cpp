/*
 * Carries out an action script read from a resource. RunScript loads the document and hands it to
 * RunDocument, which copies the five sections into members and then works through them in a fixed
 * order: preamble, processes, services, both registry sections, files. Registry and file entries
 * are split into fields and passed on, while processes and services are handled here. Failures are
 * logged or passed over, so a later step cannot count on an earlier one having worked.
 */
#include "install/script/shell.h"

#include <shellapi.h>
#include <wincrypt.h>

#include "config/ini_document.h"
#include "framework/crypt_digest.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/script/script_fields.h"
#include "install/script/script_file_actions.h"
#include "install/script/script_registry_actions.h"
#include "install/suite_control/process_lookup.h"
#include "install/suite_control/service_control.h"
#include "install/suite_control/suite_services.h"
#include "install/suite_control/tray_requests.h"
#include "system/os_version.h"
#include "system/window_lookup.h"

namespace install {
namespace {

constexpr wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kSuiteWindowClass[] = L"QTarvoInternationSafeClass";
constexpr wchar_t kMonitorWindowClass[] = L"QTarvoSafeMonClass";
constexpr UINT kMonitorIconId = 5769;
constexpr int kActiveDefenseStopPolls = 11;
// A terminated process that is still listed after this many one-second polls is left alone.
constexpr int kTerminatedProcessPolls = 10;
// terminate_and_wait pauses are the script's own numbers; a negative one would mean "for
// ever" to Sleep, and a minute is far beyond anything a shutdown needs.
constexpr int kMaxScriptPauseMs = 60000;

// Ends only the first match, and false covers both "nothing runs" and "could not be terminated".
// RunPreamble uses the result to decide whether a pause is worth it.
bool TerminateOne(const std::wstring& imageName) {
    DWORD id = 0;
    if (!FindProcessId(imageName, id)) return false;
    bool done = TerminateProcessById(id);
    fw::LogStep(L"terminate %ls (%lu): %ls", imageName.c_str(), id, done ? L"done" : L"failed");
    return done;
}

}  // namespace

CShell::CShell(const std::wstring& suiteFolder) : suiteFolder_(suiteFolder) {
    // The digest covers the raw bytes without the terminator: "C:\A" is 4 characters, so 8 bytes.
    // A difference in case or a trailing backslash gives another value name, so the folder text
    // must match the one hashed when the value was written.
    uninstallValueName_ =
        L"Tarvosafeuninst_" + fw::DigestHex(CALG_MD5, PROV_RSA_FULL, suiteFolder_.data(),
                                            static_cast<DWORD>(suiteFolder_.size() * sizeof(wchar_t)));
}

bool CShell::RunScript(const wchar_t* type, UINT id) {
    config::CIniDocument script;
    // The RunOnce value is removed even when the script cannot be read. On the good path
    // RunDocument removes it, so each path does it once.
    if (::lstrcmpiW(type, L"FILE") != 0 || !script.LoadIniResource(id)) {
        DeleteUninstallCleanUp();
        fw::LogStep(L"action script %u: cannot be read", id);
        return false;
    }
    RunDocument(script);
    return true;
}

void CShell::RunDocument(const config::CIniDocument& script) {
    DeleteUninstallCleanUp();
    script.SelectSection(L"process", process_);
    script.SelectSection(L"service", service_);
    script.SelectSection(L"reg", reg_);
    script.SelectSection(L"reg2", reg2_);
    script.SelectSection(L"file", file_);
    fw::LogStep(L"action script: %u process, %u service, %u reg, %u reg2, %u file entries",
                static_cast<unsigned>(process_.size()), static_cast<unsigned>(service_.size()),
                static_cast<unsigned>(reg_.size()), static_cast<unsigned>(reg2_.size()),
                static_cast<unsigned>(file_.size()));

    // Processes and services come before the file entries because Windows does not let the file of
    // a running executable be overwritten or deleted.
    RunPreamble();
    RunProcessSection();
    RunServiceSection();
    RunRegistrySection(reg_);
    RunRegistrySection(reg2_);
    RunFileSection();
    fw::LogStep(L"action script: done");
}

void CShell::DeleteUninstallCleanUp() const {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.put()) !=
        ERROR_SUCCESS)
        return;
    // A missing value is normal here and shows up in the log as 2 (ERROR_FILE_NOT_FOUND).
    LONG result = ::RegDeleteValueW(key.get(), uninstallValueName_.c_str());
    fw::LogStep(L"RunOnce %ls: delete %ld", uninstallValueName_.c_str(), result);
}

void CShell::RunPreamble() const {
    SendTrayExitRequest();

    // WM_CLOSE is posted, not sent, so a hung window cannot block the installation. The one-second
    // pause gives the window time to act on it.
    if (HWND suiteWindow = sys::FindWindowByClassOnThread(kSuiteWindowClass)) {
        ::PostMessageW(suiteWindow, WM_CLOSE, 0, 0);
        fw::LogStep(L"preamble: WM_CLOSE posted to %ls", kSuiteWindowClass);
        ::Sleep(1000);
    }
    bool terminated = TerminateOne(L"VaRazaVadi.exe");
    // The shell knows an icon by its window and id, so it is removed while the window still
    // exists. A terminated process cannot remove its own icon.
    if (HWND monitor = sys::FindWindowByClassOnThread(kMonitorWindowClass)) {
        NOTIFYICONDATAW icon = {};
        icon.cbSize = NOTIFYICONDATAW_V2_SIZE;
        icon.hWnd = monitor;
        icon.uID = kMonitorIconId;
        BOOL removed = ::Shell_NotifyIconW(NIM_DELETE, &icon);
        fw::LogStep(L"preamble: tray icon %u of %ls %ls", kMonitorIconId, kMonitorWindowClass,
                    removed ? L"removed" : L"not removed");
    }
    // TerminateOne stands left of the || so that it runs even when the first process was already
    // terminated.
    terminated = TerminateOne(L"KvSafeTray.exe") || terminated;
    if (terminated) ::Sleep(2000);
}

void CShell::RunProcessSection() const {
    for (const auto& [key, value] : process_) {
        std::vector<std::wstring> fields = SplitFields(value);
        if (fields.size() < 2) continue;
        // Takes all matches, unlike TerminateOne. The verb is not looked at here: it only decides
        // about the pause below.
        const std::vector<DWORD> ids = FindProcessIds(fields[1]);
        if (ids.empty()) continue;  // nothing runs: not even the pause
        int terminated = 0;
        for (DWORD id : ids)
            if (TerminateProcessById(id)) ++terminated;
        fw::LogStep(L"script process %ls: %ls %ls, %d of %u terminated", key.c_str(), fields[0].c_str(),
                    fields[1].c_str(), terminated, static_cast<unsigned>(ids.size()));
        // The pause needs exactly three fields and is held between 0 and 60000 ms: -5 gives 0,
        // 90000 gives 60000. It also applies when the matches could not be terminated.
        if (EqualsNoCase(fields[0], L"terminate_and_wait") && fields.size() == 3) {
            int pause = config::ParseLeadingInt(fields[2]);
            ::Sleep(static_cast<DWORD>(pause < 0                   ? 0
                                       : pause > kMaxScriptPauseMs ? kMaxScriptPauseMs
                                                                   : pause));
        }
    }
}

void CShell::RunServiceSection() const {
    for (const auto& [name, imageName] : service_) {
        const bool isActiveDefense = EqualsNoCase(name, kActiveDefenseService);
        fw::LogStep(L"script service %ls (%ls)", name.c_str(), imageName.c_str());
        // This service is asked to stop through the tray and gets up to 11 seconds for it. No stop
        // control is sent to it later, hence the negated flag below.
        if (isActiveDefense) {
            SendTrayStopRequest();
            WaitWhileProcessRuns(imageName, kActiveDefenseStopPolls);
        }
        if (IsProcessRunning(imageName)) {
            TerminateOne(imageName);
            WaitWhileProcessRuns(imageName, kTerminatedProcessPolls);
        }
        // With the image still running, or when IsMinorAbove1 holds, the service is only marked in
        // the registry. Otherwise it is deleted through the service manager.
        if (IsProcessRunning(imageName) || sys::IsMinorAbove1())
            MarkServiceForDeletion(name);
        else
            StopAndDeleteService(name, !isActiveDefense);
    }
}

void CShell::RunRegistrySection(const config::IniSection& section) const {
    for (const auto& entry : section) RunRegistryEntry(SplitFields(entry.second));
}

void CShell::RunFileSection() const {
    for (const auto& entry : file_) RunFileEntry(SplitFields(entry.second));
}

}  // namespace install
