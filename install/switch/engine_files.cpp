/*
 * Classifies engine files by their path and writes the registry switches of the engines in the
 * payload. Paths are matched by substring on their lower-case form, so a folder name can match as
 * well as a file name. The only shared state is one flag, raised by NoteReplacementAtRestart and
 * never lowered again, so MainProgramReplaced is meaningful only after the replacements have been
 * noted. The flag has no lock and relies on a single thread.
 */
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

// The search is case-sensitive, so both arguments must already be in lower case.
bool Contains(const std::wstring& lowerPath, const wchar_t* lowerName) {
    return lowerPath.find(lowerName) != std::wstring::npos;
}

// The suite's self-protection modules: moving them aside would leave the suite unprotected
// until the restart, so they are only ever swapped at the restart.
bool IsProtectedTarget(const std::wstring& lowerPath) {
    return Contains(lowerPath, L"safemon.dll") || Contains(lowerPath, L"tarvoudiskguard.dll") ||
           Contains(lowerPath, L"tarvoudiskguard64.dll");
}

}  // namespace

bool MainProgramReplaced() { return g_mainProgramReplaced; }

bool IsProtectedEngineFile(const std::wstring& target) { return IsProtectedTarget(Lower(target)); }

void NoteReplacementAtRestart(const std::wstring& target) {
    const std::wstring lower = Lower(target);
    // The protected test wins: a path that matches both lists does not raise the flag.
    if (!IsProtectedTarget(lower) && Contains(lower, L"varazavadi.exe")) g_mainProgramReplaced = true;
}

std::wstring FreshTempNameIn(const std::wstring& folder) {
    // GetTempFileNameW makes the file to claim the name.
    wchar_t name[MAX_PATH] = {};
    // Passing 0 lets the system pick a number whose name is unused. An empty result means that no
    // name could be made, for example because the folder is missing.
    if (!::GetTempFileNameW(folder.c_str(), L"Tarvo", 0, name)) return {};
    ::DeleteFileW(name);
    return name;
}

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
        // A value of another size counts as not found: a larger one makes the query fail, a
        // smaller one fails the size test.
        const bool found = ::RegQueryValueExW(key.get(), engine.name, nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(&value), &bytes) == ERROR_SUCCESS &&
                           bytes == sizeof(value);
        DWORD wanted = 2;
        if (found && (value == 1 || value == 2)) {
            fw::LogStep(L"engine switch %ls stays %lu", engine.name, value);
            continue;
        }
        // A stored 4 is written back as 1, while a stored 0 or 7, or no value, leaves wanted at 2.
        if (found && value >= 3 && value <= 5) wanted = 1;
        const LONG written = ::RegSetValueExW(key.get(), engine.name, 0, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&wanted), sizeof(wanted));
        // A failed write skips only this engine; the next one still gets its turn.
        if (FW_LOG_IF(written != ERROR_SUCCESS, L"engine switch %ls not set to %lu (error %ld)", engine.name,
                      wanted, written))
            continue;
        fw::LogStep(L"engine switch %ls set to %lu", engine.name, wanted);
    }
}

}  // namespace install
