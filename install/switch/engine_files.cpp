#include "install/switch/engine_files.h"

#include <windows.h>
#include <shlwapi.h>

#include "config/installer_config.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/lower_case.h"
#include "install/switch/folder_tree.h"

namespace install {
namespace {

bool g_mainProgramReplaced = false;

constexpr wchar_t kEngineSwitchesKey[] = L"software\\TarvoHalvex\\DeepScan";

bool Contains(const std::wstring& lowerPath, const wchar_t* lowerName) {
    return lowerPath.find(lowerName) != std::wstring::npos;
}

// The suite's self-protection modules: moving them aside would leave the suite unprotected
// until the restart, so they are only ever swapped at the restart.
bool IsProtectedTarget(const std::wstring& lowerPath) {
    return Contains(lowerPath, L"safemon.dll") || Contains(lowerPath, L"tarvoudiskguard.dll") ||
           Contains(lowerPath, L"tarvoudiskguard64.dll");
}

// A fresh unused name in folder ("Tar....tmp"); GetTempFileNameW creates the file, which is
// removed again unless keepFile (a staging copy then overwrites it).
std::wstring FreshTempName(const std::wstring& folder, bool keepFile) {
    wchar_t name[MAX_PATH] = {};
    if (!::GetTempFileNameW(folder.c_str(), L"Tarvo", 0, name)) return {};
    if (!keepFile) ::DeleteFileW(name);
    return name;
}

}  // namespace

ReplaceOutcome ReplaceEngineFile(const wchar_t* source, const wchar_t* target) {
    if (!source || !target) return ReplaceOutcome::kNotReplaced;
    const std::wstring targetPath = target;
    const std::wstring folder = FolderOf(targetPath);
    if (!folder.empty()) CreateComplexDir(folder);
    if (!::PathFileExistsW(source)) return ReplaceOutcome::kNotReplaced;

    const std::wstring staged = FreshTempName(folder, true);
    if (staged.empty() || !::CopyFileW(source, staged.c_str(), FALSE)) {
        fw::LogStep(L"cannot stage a copy beside %ls (error %lu)", target, ::GetLastError());
        if (!staged.empty()) ::DeleteFileW(staged.c_str());
        return ReplaceOutcome::kNotReplaced;
    }
    if (::MoveFileExW(staged.c_str(), target, MOVEFILE_REPLACE_EXISTING)) {
        fw::LogStep(L"placed %ls", target);
        return ReplaceOutcome::kReplaced;
    }
    const DWORD inUseError = ::GetLastError();

    const std::wstring lowerTarget = Lower(targetPath);
    const bool isProtected = IsProtectedTarget(lowerTarget);
    if (!isProtected) {
        // A loaded module or a running program cannot be replaced or deleted, but it can be
        // renamed; the old file then goes at the next restart.
        const std::wstring aside = FreshTempName(folder, false);
        if (!aside.empty() && ::MoveFileW(target, aside.c_str())) {
            ::MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            if (::MoveFileW(staged.c_str(), target)) {
                fw::LogStep(L"placed %ls (the file in use moved aside to %ls)", target, aside.c_str());
                return ReplaceOutcome::kMovedAside;
            }
            ::MoveFileW(aside.c_str(), target);  // put the old file back rather than leave a gap
        }
    }

    ::MoveFileExW(staged.c_str(), target, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
    NoteReplacementAtRestart(targetPath);
    fw::LogStep(L"deferred %ls to the next restart (in use, error %lu; staged as %ls)", target, inUseError,
                staged.c_str());
    return ReplaceOutcome::kDeferred;
}

bool MainProgramReplaced() { return g_mainProgramReplaced; }

bool IsProtectedEngineFile(const std::wstring& target) { return IsProtectedTarget(Lower(target)); }

void NoteReplacementAtRestart(const std::wstring& target) {
    const std::wstring lower = Lower(target);
    if (!IsProtectedTarget(lower) && Contains(lower, L"varazavadi.exe")) g_mainProgramReplaced = true;
}

std::wstring FreshTempNameIn(const std::wstring& folder) { return FreshTempName(folder, false); }

void SetEngineSwitches(uint32_t payloadFlags) {
    fw::UniqueHkey key;
    const LONG opened = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEngineSwitchesKey, 0, nullptr, 0,
                                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.put(), nullptr);
    FW_RETURN_IF(opened != ERROR_SUCCESS, ,
                 L"engine switches: key cannot be opened (error %ld; best effort, left alone)", opened);
    const struct {
        uint32_t bit;
        const wchar_t* name;
    } switches[] = {{config::kPayloadFirstEngine, L"EnableBD"},
                    {config::kPayloadSecondEngine, L"EnableAvira"}};
    for (const auto& engine : switches) {
        if (!(payloadFlags & engine.bit)) continue;
        DWORD value = 0;
        DWORD bytes = sizeof(value);
        const bool found = ::RegQueryValueExW(key.get(), engine.name, nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(&value), &bytes) == ERROR_SUCCESS &&
                           bytes == sizeof(value);
        DWORD wanted = 2;
        if (found && (value == 1 || value == 2)) {
            fw::LogStep(L"engine switch %ls stays %lu", engine.name, value);
            continue;
        }
        if (found && value >= 3 && value <= 5) wanted = 1;
        const LONG written = ::RegSetValueExW(key.get(), engine.name, 0, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&wanted), sizeof(wanted));
        if (FW_LOG_IF(written != ERROR_SUCCESS, L"engine switch %ls not set to %lu (error %ld)", engine.name,
                      wanted, written))
            continue;
        fw::LogStep(L"engine switch %ls set to %lu", engine.name, wanted);
    }
}

}  // namespace install
