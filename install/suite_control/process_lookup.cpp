/*
 * Finds processes by image name and can terminate them or wait for them to go. The lookups share
 * one snapshot walk, and a callback decides whether the walk goes on after a match.
 */
#include "install/suite_control/process_lookup.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>

#include "framework/unique_handle.h"

namespace install {
namespace {

std::wstring Normalized(const std::wstring& name) {
    const wchar_t* blanks = L" \t\r\n";
    size_t first = name.find_first_not_of(blanks);
    // A blank name becomes empty, and the walk below then matches nothing.
    if (first == std::wstring::npos) return std::wstring();
    std::wstring out = name.substr(first, name.find_last_not_of(blanks) - first + 1);
    std::transform(out.begin(), out.end(), out.begin(), [](wchar_t c) { return std::towlower(c); });
    return out;
}

// Calls found(id) for each match until it returns false.
template <typename Found>
void ForEachProcessNamed(const std::wstring& imageName, Found found) {
    const std::wstring wanted = Normalized(imageName);
    if (wanted.empty()) return;
    fw::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    // The installer itself may carry a suite name ("VdbUpd.exe"): whatever the caller does with
    // a match, it must never be this process.
    const DWORD ownId = ::GetCurrentProcessId();
    // Process32FirstW fails unless the structure's size is filled in beforehand.
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == ownId) continue;
        if (Normalized(entry.szExeFile) == wanted && !found(entry.th32ProcessID)) return;
    }
}

}  // namespace

bool FindProcessId(const std::wstring& imageName, DWORD& processId) {
    bool any = false;
    ForEachProcessNamed(imageName, [&](DWORD id) {
        // Written only on a match; otherwise the caller's value stays as it was.
        processId = id;
        any = true;
        return false;
    });
    return any;
}

std::vector<DWORD> FindProcessIds(const std::wstring& imageName) {
    std::vector<DWORD> ids;
    ForEachProcessNamed(imageName, [&](DWORD id) {
        ids.push_back(id);
        return true;
    });
    return ids;
}

bool IsProcessRunning(const std::wstring& imageName) {
    DWORD id = 0;
    return FindProcessId(imageName, id);
}

bool TerminateProcessById(DWORD processId) {
    fw::UniqueHandleNull process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!process) return false;
    // Termination is only started here: the process can still be listed for a while, so callers
    // that need it gone must wait.
    return ::TerminateProcess(process.get(), 0) != FALSE;
}

bool WaitWhileProcessRuns(const std::wstring& imageName, int maxPolls) {
    for (int poll = 0; poll < maxPolls && IsProcessRunning(imageName); ++poll) ::Sleep(1000);
    // Looks once more after the last pause. With maxPolls 10, that is up to 10 seconds and 11
    // snapshots.
    return !IsProcessRunning(imageName);
}

}  // namespace install
