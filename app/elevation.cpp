/*
 * Finds out whether the process has administrator rights and, when it lacks them, starts it again
 * through the shell. The query functions read the process token, the OS version and the registry;
 * IsElevationNeeded(facts) and ChooseElevationStep only judge the values passed to them.
 * RelaunchElevated joins the two halves and carries out the chosen step. The session drops its own
 * instance guard before calling it, so that the new copy can take that guard.
 */
#include "app/elevation.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "report/report.h"
#include "system/launch.h"
#include "system/os_version.h"

namespace app {
namespace {

constexpr wchar_t kRelaunchSwitch[] = L"/elevated";

// The token must be an impersonation token, as CheckTokenMembership requires. A deny-only group
// does not count as membership, which is why the limited half of a split token fails here.
bool IsAdministratorsMember(HANDLE token) {
    BYTE sidBuffer[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof(sidBuffer);
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sidBuffer, &sidSize)) return false;
    BOOL member = FALSE;
    return ::CheckTokenMembership(token, sidBuffer, &member) && member;
}

void ShowFailure(const std::wstring& title, const std::wstring& failureText) {
    fw::LogStep(L"elevation: not possible, telling the user");
    ::MessageBoxW(nullptr, failureText.c_str(), title.c_str(), MB_ICONINFORMATION);
}

}  // namespace

TokenFacts QueryTokenFacts() {
    TokenFacts facts;
    const sys::OsVersion version = sys::ReportedOsVersion();
    facts.majorVersion = version.major;
    facts.minorVersion = version.minor;
    facts.isUserAnAdmin = ::IsUserAnAdmin() != FALSE;
    fw::UniqueHandleNull token;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        TOKEN_ELEVATION elevation = {};
        DWORD size = 0;
        facts.elevationKnown =
            ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size) != FALSE;
        // Also false when the query failed, so elevationKnown is what tells "not elevated" from
        // "unknown".
        facts.elevated = facts.elevationKnown && elevation.TokenIsElevated != 0;
    }
    return facts;
}

bool IsElevationNeeded(const TokenFacts& facts) {
    // Windows XP (5.1) has no TokenElevation query, so the administrator test decides alone there.
    // On other versions an unknown elevation counts as missing: admin=1 with elevationKnown=0
    // gives "needed".
    if (facts.majorVersion == 5 && facts.minorVersion == 1) return !facts.isUserAnAdmin;
    return !(facts.isUserAnAdmin && facts.elevationKnown && facts.elevated);
}

bool IsElevationNeeded() {
    TokenFacts facts = QueryTokenFacts();
    bool needed = IsElevationNeeded(facts);
    fw::LogStep(L"elevation test: admin=%d elevated=%d%ls: %ls", facts.isUserAnAdmin, facts.elevated,
                facts.elevationKnown ? L"" : L" (unknown)", needed ? L"needed" : L"not needed");
    return needed;
}

bool CanUserElevate() {
    fw::UniqueHandleNull own;
    // TOKEN_DUPLICATE serves the path before Vista: the process token is a primary token, and
    // DuplicateToken makes the impersonation token that the membership check needs.
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, own.put())) return false;
    fw::UniqueHandleNull test;
    if (QueryTokenFacts().majorVersion >= 6) {
        TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
        DWORD size = 0;
        // Only a limited token has a fuller half to test, so a standard user's default token and
        // an already full token both return false.
        if (!::GetTokenInformation(own.get(), TokenElevationType, &type, sizeof(type), &size) ||
            type != TokenElevationTypeLimited)
            return false;
        TOKEN_LINKED_TOKEN linked = {};
        if (!::GetTokenInformation(own.get(), TokenLinkedToken, &linked, sizeof(linked), &size)) return false;
        // The linked token is a new handle that the caller has to close, so test takes ownership
        // of it.
        test.reset(linked.LinkedToken);
    } else if (!::DuplicateToken(own.get(), SecurityIdentification, test.put())) {
        return false;
    }
    return IsAdministratorsMember(test.get());
}

// A missing key or value, a failed read, or a type other than DWORD all count as "not enabled".
bool IsLuaEnabled() {
    DWORD value = 0, size = sizeof(value), type = 0;
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                        0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return false;
    return ::RegQueryValueExW(key.get(), L"EnableLUA", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                              &size) == ERROR_SUCCESS &&
           type == REG_DWORD && value == 1;
}

ElevationStep ChooseElevationStep(const std::wstring& commandLine, bool canElevate, bool luaEnabled,
                                  bool showFailure) {
    // Tested before the rights, since a copy that carries the switch and still lacks them would
    // otherwise relaunch without end.
    if (::StrStrIW(commandLine.c_str(), kRelaunchSwitch)) return ElevationStep::kShowFailure;
    // A standard user has canElevate false, but with UAC on the runas prompt accepts an
    // administrator's credentials, so luaEnabled is enough by itself.
    if (canElevate || luaEnabled) return ElevationStep::kRelaunch;
    return showFailure ? ElevationStep::kShowFailure : ElevationStep::kGiveUp;
}

bool RelaunchElevated(const std::wstring& title, const std::wstring& failureText, bool showFailure) {
    const std::wstring commandLine = ::GetCommandLineW();
    if (::StrStrIW(commandLine.c_str(), kRelaunchSwitch)) {  // checked first: no token queries needed
        ShowFailure(title, failureText);
        return false;
    }
    // The whole command line, program path included, is what the elevated copy is given.
    const std::wstring parameters = commandLine + L" " + kRelaunchSwitch;
    wchar_t program[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A length of MAX_PATH means the path was cut short; this exit shows no box, even with
    // showFailure set.
    if (length == 0 || length >= MAX_PATH) return false;

    switch (ChooseElevationStep(commandLine, CanUserElevate(), IsLuaEnabled(), showFailure)) {
        case ElevationStep::kRelaunch:
            fw::LogStep(L"elevation: relaunching with runas");
            sys::ShellLaunch(nullptr, L"runas", program, parameters.c_str(), nullptr, SW_SHOWNORMAL,
                             report::ShowDamagedFilesPrompt);
            return true;
        case ElevationStep::kShowFailure:
            ShowFailure(title, failureText);
            return false;
        case ElevationStep::kGiveUp:
            return false;
    }
    return false;
}

}  // namespace app
