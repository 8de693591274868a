#pragma once
// Services taken from the suite's own base library ("Zoduvidid.dll" in the suite folder of
// SuiteInfo()): a file signature check and an operating-system version query. The library is
// loaded at most once per process, on first use from any thread; a failed load is remembered
// and not retried. Before loading, the file must pass the maker-signature test unless the
// suite's self-protection driver trusts this process.
#include <windows.h>

#include <string>

namespace config {

constexpr wchar_t kSuiteLibraryName[] = L"Zoduvidid.dll";

// The layout of the library's function table, filled by its "InitLibs".
constexpr DWORD kSuiteTableCapacity = 256;
constexpr int kSuiteEntryCheckSignature = 10;  // BOOL WINAPI(const wchar_t* path, int* detail)
constexpr int kSuiteEntryOsVersion = 11;       // BOOL WINAPI(OSVERSIONINFOEXW* record, int reserved)
struct SuiteFunctionTable {
    DWORD capacity;
    void* entries[kSuiteTableCapacity];
};
// Exports: int WINAPI InitLibs(SuiteFunctionTable*) (0 = success) and
// int WINAPI CreateObject(const wchar_t* name, void** object) (0 = success), whose object
// "FileTrust" is an ISuiteFileTrust.
struct ISuiteFileTrust {
    virtual BOOL WINAPI IsFileTrusted(const wchar_t* path) = 0;
    virtual void WINAPI Release() = 0;
};
constexpr wchar_t kSuiteFileTrustObject[] = L"FileTrust";

// The self-protection query of the engine layer, registered from above (this layer cannot
// reach it). Without one, this process never counts as trusted.
using SelfProtectionTrustQuery = bool (*)(DWORD processId);
void SetSelfProtectionTrustQuery(SelfProtectionTrustQuery query);

// True when the base library is (or can now be) loaded.
bool IsSuiteLibraryAvailable();

// The file exists, the base library is available, and it accepts the file's signature.
bool CheckSuiteSignature(const std::wstring& file);

// The library's version record (284 bytes, size field preset). False when the library is not
// available, lacks the entry, or the entry fails; record is then unspecified.
bool QuerySuiteOsVersion(OSVERSIONINFOEXW& record);

}  // namespace config
