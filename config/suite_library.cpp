/*
 * Loads the suite's base library at most once and passes signature checks and version queries on
 * to it. The public functions go through AvailableLibrary, whose first caller does the load under
 * a lock while later ones get the remembered outcome. They then call through the function table
 * or, for signatures, an object from CreateObject. Since the first attempt is final, the suite
 * folder must be in SuiteInfo() and the trust query registered before first use.
 */
#include "config/suite_library.h"

#include <shlwapi.h>

#include "config/maker_signature.h"
#include "config/suite_info.h"
#include "framework/com_ptr.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"

namespace config {
namespace {

using InitLibsFn = int(WINAPI*)(SuiteFunctionTable*);
using CreateObjectFn = int(WINAPI*)(const wchar_t*, void**);
using CheckSignatureFn = BOOL(WINAPI*)(const wchar_t*, int*);
using OsVersionFn = BOOL(WINAPI*)(OSVERSIONINFOEXW*, int);

// Read only during the one load attempt; setting it later changes nothing.
SelfProtectionTrustQuery g_trustQuery = nullptr;

// Written once under the lock, then only read: the loaded flag is published last.
struct SuiteLibrary {
    SuiteLibrary() { ::InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    volatile LONG attempted = 0;
    HMODULE module = nullptr;
    bool available = false;
    SuiteFunctionTable table = {};
    bool haveTable = false;
    CreateObjectFn createObject = nullptr;
};

// Never destroyed: other threads may still ask during teardown.
SuiteLibrary& Library() {
    static SuiteLibrary* library = new SuiteLibrary();
    return *library;
}

std::wstring LibraryPath() {
    wchar_t path[MAX_PATH] = {};
    const std::wstring& folder = SuiteInfo().suiteFolder;
    if (folder.empty() || !::PathCombineW(path, folder.c_str(), kSuiteLibraryName)) return {};
    return path;
}

// The signature test and the load happen while this process holds the file open without
// write or delete sharing, so the file that was checked is the file that is loaded.
fw::UniqueModule LoadCheckedLibrary(const std::wstring& path) {
    // Read sharing has to stay on because the signature test and the loader open the file again by
    // path. The handle closes on return, after the load.
    fw::UniqueFile pinned(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    FW_RETURN_IF(!pinned, {}, L"suite library %ls cannot be opened (error %lu)", path.c_str(),
                 ::GetLastError());
    const bool trustedProcess = g_trustQuery && g_trustQuery(::GetCurrentProcessId());
    if (!trustedProcess) {
        const SignatureVerdict verdict = VerifyMakerSignature(path, MakerPinsOfProgram(), pinned.get());
        FW_RETURN_IF(verdict != SignatureVerdict::kTrusted, {}, L"suite library %ls refused: %ls",
                     path.c_str(), VerdictName(verdict));
    }
    // With this flag the library's own dependencies are searched for in its folder instead of the
    // program's; it needs an absolute path.
    fw::UniqueModule module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) fw::LogStep(L"suite library %ls does not load (error %lu)", path.c_str(), ::GetLastError());
    return module;
}

// Runs under the lock. Each early return leaves available false, and module gives its reference
// back by itself.
void LoadOnce(SuiteLibrary& lib) {
    // A module of that name that is already loaded is used with a reference of our own, so
    // that the failure paths below free only what was taken here.
    fw::UniqueModule module;
    if (!::GetModuleHandleExW(0, kSuiteLibraryName, module.put())) {
        const std::wstring path = LibraryPath();
        if (path.empty()) return;
        module = LoadCheckedLibrary(path);
        if (!module) return;
    }
    auto initLibs = reinterpret_cast<InitLibsFn>(::GetProcAddress(module.get(), "InitLibs"));
    auto createObject = reinterpret_cast<CreateObjectFn>(::GetProcAddress(module.get(), "CreateObject"));
    if (initLibs) {
        lib.table.capacity = kSuiteTableCapacity;
        // The table was zeroed when the record was created, so an entry that InitLibs leaves alone
        // stays null and TableEntry reports it as absent.
        if (initLibs(&lib.table) != 0) {
            fw::LogStep(L"suite library refused InitLibs");
            // Drops whatever a failed InitLibs may have written.
            lib.table = {};
            return;
        }
        lib.haveTable = true;
    } else if (!createObject) {
        // One of the two exports is enough. With CreateObject alone, haveTable stays false:
        // signature checks go through the object and the version query answers false.
        fw::LogStep(L"suite library has neither InitLibs nor CreateObject");
        return;
    }
    // Ownership is given up only after the last failure path. The table entries and createObject
    // point into the module, so unloading it would leave them dangling.
    lib.module = module.release();  // kept for the life of the process
    lib.createObject = createObject;
    lib.available = true;
}

SuiteLibrary* AvailableLibrary() {
    SuiteLibrary& lib = Library();
    if (!lib.attempted) {
        ::EnterCriticalSection(&lib.lock);
        // Tested again because another thread may have finished the load while this one waited for
        // the lock. The flag is set after LoadOnce returns, so a thread that sees it without
        // locking also finds the other fields complete.
        if (!lib.attempted) {
            LoadOnce(lib);
            ::InterlockedExchange(&lib.attempted, 1);
        }
        ::LeaveCriticalSection(&lib.lock);
    }
    return lib.available ? &lib : nullptr;
}

void* TableEntry(const SuiteLibrary& lib, int index) {
    // Only the upper bound is checked, so index must not be negative; 255 is the last valid one.
    return lib.haveTable && index < static_cast<int>(kSuiteTableCapacity) ? lib.table.entries[index]
                                                                          : nullptr;
}

}  // namespace

void SetSelfProtectionTrustQuery(SelfProtectionTrustQuery query) { g_trustQuery = query; }

bool IsSuiteLibraryAvailable() { return AvailableLibrary() != nullptr; }

bool CheckSuiteSignature(const std::wstring& file) {
    // Tested before the library is asked for, so an empty or missing path never triggers the load.
    if (file.empty() || !::PathFileExistsW(file.c_str())) return false;
    SuiteLibrary* lib = AvailableLibrary();
    if (!lib) return false;
    if (auto check = reinterpret_cast<CheckSignatureFn>(TableEntry(*lib, kSuiteEntryCheckSignature))) {
        int detail = 0;
        return check(file.c_str(), &detail) != FALSE;
    }
    // Reached when there is no table or its entry is null.
    if (!lib->createObject) return false;
    fw::ComPtr<ISuiteFileTrust> trust;
    // A success code with a null object still counts as a refusal.
    if (lib->createObject(kSuiteFileTrustObject, trust.put_void()) != 0 || !trust) return false;
    return trust->IsFileTrusted(file.c_str()) != FALSE;
}

bool QuerySuiteOsVersion(OSVERSIONINFOEXW& record) {
    SuiteLibrary* lib = AvailableLibrary();
    if (!lib) return false;
    auto query = reinterpret_cast<OsVersionFn>(TableEntry(*lib, kSuiteEntryOsVersion));
    if (!query) return false;
    // Zeroed first, so fields the library does not fill read as 0; the size must be set after
    // that.
    record = {};
    record.dwOSVersionInfoSize = sizeof(record);
    return query(&record, 0) != FALSE;
}

}  // namespace config
