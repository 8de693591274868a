// Stand-in for the suite's base library "Zoduvidid.dll". "InitLibs" fills the function table
// the installer passes (entry 10: file signature check, entry 11: OS version query);
// "CreateObject" hands out the "FileTrust" object. A file counts as the maker's when it is
// signed with the same certificate as this library.
//
// Tests can make it misbehave the ways the installer must survive, through the environment
// variable VDB_BASELIB_MODE: "refuse-init" (InitLibs fails), "no-check-entry" (entry 10 is
// left empty, so callers fall back to the trust object).
#include <windows.h>

#include <cwchar>

#include "../common/journal.h"
#include "same_signer.h"

namespace {

HMODULE g_module = nullptr;

constexpr DWORD kEntryCheckSignature = 10;
constexpr DWORD kEntryOsVersion = 11;

// A capacity field followed by that many entries.
struct FunctionTable {
    DWORD capacity;
};

void** EntriesOf(FunctionTable* table) { return reinterpret_cast<void**>(&table->capacity + 1); }

std::wstring SuiteFolder() { return suite::SuiteFolderOf(g_module, 0); }

bool ModeIs(const wchar_t* mode) {
    wchar_t value[64] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"VDB_BASELIB_MODE", value, 64);
    return length > 0 && length < 64 && wcscmp(value, mode) == 0;
}

BOOL WINAPI CheckSignature(const wchar_t* path, int* detail) {
    LONG trust = 0;
    const bool trusted = path && suite::IsSignedLike(path, g_module, &trust);
    if (detail) *detail = static_cast<int>(trust);
    suite::JournalEvent(SuiteFolder(), L"baselib", L"verify",
                        {{L"file", path ? path : L""}, {L"trusted", trusted ? L"1" : L"0"}});
    return trusted;
}

BOOL WINAPI QueryOsVersion(OSVERSIONINFOEXW* record, int) {
    if (!record || record->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) return FALSE;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"));
    const bool ok = rtlGetVersion && rtlGetVersion(record) == 0;
    suite::JournalEvent(SuiteFolder(), L"baselib", L"osversion",
                        {{L"major", suite::Number(record->dwMajorVersion)},
                         {L"minor", suite::Number(record->dwMinorVersion)}});
    return ok;
}

struct FileTrust {
    virtual BOOL WINAPI IsFileTrusted(const wchar_t* path) { return CheckSignature(path, nullptr); }
    virtual void WINAPI Release() { delete this; }
    virtual ~FileTrust() = default;
};

}  // namespace

extern "C" __declspec(dllexport) int WINAPI InitLibs(FunctionTable* table) {
    if (!table || table->capacity <= kEntryOsVersion) return 1;
    if (ModeIs(L"refuse-init")) {
        suite::JournalEvent(SuiteFolder(), L"baselib", L"init-refused");
        return 1;
    }
    void** entries = EntriesOf(table);
    for (DWORD i = 0; i < table->capacity; ++i) entries[i] = nullptr;
    if (!ModeIs(L"no-check-entry")) entries[kEntryCheckSignature] = reinterpret_cast<void*>(CheckSignature);
    entries[kEntryOsVersion] = reinterpret_cast<void*>(QueryOsVersion);
    suite::JournalEvent(SuiteFolder(), L"baselib", L"init", {{L"capacity", suite::Number(table->capacity)}});
    return 0;
}

extern "C" __declspec(dllexport) int WINAPI CreateObject(const wchar_t* name, void** object) {
    if (!name || !object || wcscmp(name, L"FileTrust") != 0) return 1;
    *object = new FileTrust();
    suite::JournalEvent(SuiteFolder(), L"baselib", L"create-object", {{L"name", name}});
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        wchar_t program[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        const wchar_t* name = wcsrchr(program, L'\\');
        suite::JournalEvent(
            SuiteFolder(), L"baselib", L"load",
            {{L"process", name ? name + 1 : program}, {L"pid", suite::Number(::GetCurrentProcessId())}});
    }
    return TRUE;
}
