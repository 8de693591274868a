// The program's imports from Windows DLLs that are not KnownDLLs (the loader would look for
// them beside the executable first, before any of our code could restrict the search: an
// installer run from a downloads folder would load a planted version.dll). They are not
// linked from import libraries; this file defines the symbols an import library would, each
// import-table slot starting at a resolver that loads the DLL from the system folder at the
// first call, stores the real address in the slot and forwards the call. Call sites stay the
// plain Win32 calls of the headers. A function used from one of these DLLs without an entry
// here fails the link (an undefined __imp_ or _Name@N symbol); that is the intent.
// MinGW's delay-load import libraries are no substitute: when callers use a header's dllimport,
// ld drops each member's loading code as an unused import stub and the slot stays 0; and their
// helper loads by bare name, which still searches the executable's folder on systems without
// SetDefaultDllDirectories.
// The same slots carry the functions that 32-bit Windows XP SP3 lacks: the loader refuses an
// executable whose import table names one, before any of its code runs. Those resolve to the
// real function where it exists and otherwise to the fallback of system/xp_fallbacks.h.
#include <windows.h>
// Order matters for these: each needs windows.h first.
#include <commctrl.h>
#include <iphlpapi.h>
#include <oleacc.h>
#include <urlmon.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "system/ntdll_functions.h"
#include "system/system_library.h"
#include "system/xp_fallbacks.h"

namespace {

// The real address of name in dll (loaded from the system folder), stored in slot so that
// later calls go straight there. Null if the DLL or the function is missing, with
// GetLastError set and the slot left on its resolver so a later call tries again.
void* Bind(void** slot, const wchar_t* dll, const char* name) {
    fw::UniqueModule module = sys::LoadSystemLibrary(dll);
    void* real = module ? reinterpret_cast<void*>(::GetProcAddress(module.get(), name)) : nullptr;
    if (!real) return nullptr;
    module.release();  // the slot points into it from now on
    // Threads racing here all store the same address.
    ::InterlockedExchangePointer(slot, real);
    return real;
}

}  // namespace

// The import-table slot of name, starting at its resolver. bytes is the size of the arguments
// (the stdcall decoration, part of the symbol names). _Name@N is what a caller without the
// header's dllimport calls: a jump through the slot, as an import library's thunk is.
#define VDB_IMPORT_SLOT(ret, name, bytes, params)                                      \
    static ret WINAPI Resolve_##name params;                                           \
    extern "C" void* Slot_##name asm("__imp__" #name "@" #bytes);                      \
    void* Slot_##name = reinterpret_cast<void*>(&Resolve_##name);                      \
    asm(".section .text\n.globl _" #name "@" #bytes "\n.p2align 2\n_" #name "@" #bytes \
        ":\n\tjmp *__imp__" #name "@" #bytes "\n");

// failure is what the call returns when the function cannot be loaded, a value its callers
// already treat as this function's failure.
#define VDB_LATE_IMPORT(dll, ret, name, bytes, failure, params, args)                    \
    VDB_IMPORT_SLOT(ret, name, bytes, params)                                            \
    static ret WINAPI Resolve_##name params {                                            \
        auto real = reinterpret_cast<decltype(&::name)>(Bind(&Slot_##name, dll, #name)); \
        return real ? real args : (failure);                                             \
    }

// For a function that 32-bit XP lacks, of a DLL that is there anyway: fallback (a function of
// the same signature and meaning) takes the slot when the export is missing.
#define VDB_LATE_IMPORT_OR(dll, ret, name, bytes, fallback, params, args)                   \
    VDB_IMPORT_SLOT(ret, name, bytes, params)                                               \
    static ret WINAPI Resolve_##name params {                                               \
        auto bound = reinterpret_cast<decltype(&fallback)>(Bind(&Slot_##name, dll, #name)); \
        if (!bound) {                                                                       \
            bound = &fallback;                                                              \
            ::InterlockedExchangePointer(&Slot_##name, reinterpret_cast<void*>(bound));     \
        }                                                                                   \
        return bound args;                                                                  \
    }

VDB_LATE_IMPORT(L"comctl32.dll", BOOL, InitCommonControlsEx, 4, FALSE, (const INITCOMMONCONTROLSEX* a), (a))

VDB_LATE_IMPORT(L"comctl32.dll", void, InitCommonControls, 0, void(), (), ())

VDB_LATE_IMPORT(L"msimg32.dll", BOOL, AlphaBlend, 44, FALSE,
                (HDC a, int b, int c, int d, int e, HDC f, int g, int h, int i, int j, BLENDFUNCTION k),
                (a, b, c, d, e, f, g, h, i, j, k))

VDB_LATE_IMPORT(L"version.dll", DWORD, GetFileVersionInfoSizeW, 8, 0, (LPCWSTR a, LPDWORD b), (a, b))
VDB_LATE_IMPORT(L"version.dll", BOOL, GetFileVersionInfoW, 16, FALSE, (LPCWSTR a, DWORD b, DWORD c, LPVOID d),
                (a, b, c, d))
VDB_LATE_IMPORT(L"version.dll", BOOL, VerQueryValueW, 16, FALSE, (LPCVOID a, LPCWSTR b, LPVOID* c, PUINT d),
                (a, b, c, d))

// Not 0: that would read as "trusted".
VDB_LATE_IMPORT(L"wintrust.dll", LONG, WinVerifyTrust, 12, TRUST_E_PROVIDER_UNKNOWN,
                (HWND a, GUID* b, LPVOID c), (a, b, c))

VDB_LATE_IMPORT(L"crypt32.dll", BOOL, CertCloseStore, 8, FALSE, (HCERTSTORE a, DWORD b), (a, b))
VDB_LATE_IMPORT(L"crypt32.dll", PCCERT_CONTEXT, CertFindCertificateInStore, 24, nullptr,
                (HCERTSTORE a, DWORD b, DWORD c, DWORD d, const void* e, PCCERT_CONTEXT f),
                (a, b, c, d, e, f))
VDB_LATE_IMPORT(L"crypt32.dll", BOOL, CertFreeCertificateContext, 4, FALSE, (PCCERT_CONTEXT a), (a))
VDB_LATE_IMPORT(L"crypt32.dll", BOOL, CryptMsgClose, 4, FALSE, (HCRYPTMSG a), (a))
VDB_LATE_IMPORT(L"crypt32.dll", BOOL, CryptMsgGetParam, 20, FALSE,
                (HCRYPTMSG a, DWORD b, DWORD c, void* d, DWORD* e), (a, b, c, d, e))
VDB_LATE_IMPORT(L"crypt32.dll", BOOL, CryptQueryObject, 44, FALSE,
                (DWORD a, const void* b, DWORD c, DWORD d, DWORD e, DWORD* f, DWORD* g, DWORD* h,
                 HCERTSTORE* i, HCRYPTMSG* j, const void** k),
                (a, b, c, d, e, f, g, h, i, j, k))

// Not 0 (ERROR_SUCCESS) nor ERROR_BUFFER_OVERFLOW, which ask the caller to read on.
VDB_LATE_IMPORT(L"iphlpapi.dll", ULONG, GetAdaptersInfo, 8, ERROR_NOT_SUPPORTED,
                (PIP_ADAPTER_INFO a, PULONG b), (a, b))

VDB_LATE_IMPORT(L"urlmon.dll", HRESULT, URLDownloadToCacheFileW, 24, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                (LPUNKNOWN a, LPCWSTR b, LPWSTR c, DWORD d, DWORD e, LPBINDSTATUSCALLBACK f),
                (a, b, c, d, e, f))

// ntdll is not linked: this is the one function of it the program calls. Not 0 (success).
VDB_LATE_IMPORT(L"ntdll.dll", LONG, RtlGetVersion, 4,
                static_cast<LONG>(0xC0000002L) /* STATUS_NOT_IMPLEMENTED */, (OSVERSIONINFOW * a), (a))

// Newer than 32-bit XP SP3. Without SetDefaultDllDirectories (Windows 8, or 7 with an update)
// the program still loads every DLL by its full path.
VDB_LATE_IMPORT(L"kernel32.dll", BOOL, SetDefaultDllDirectories, 4, FALSE, (DWORD a), (a))
// GetTickCount64 is asked for by the toolchain's thread library, not by our code: this slot
// is the one its import resolves to.
VDB_LATE_IMPORT_OR(L"advapi32.dll", LONG, RegGetValueW, 28, sys::RegGetValueOnXp,
                   (HKEY a, LPCWSTR b, LPCWSTR c, DWORD d, LPDWORD e, PVOID f, LPDWORD g),
                   (a, b, c, d, e, f, g))
VDB_LATE_IMPORT_OR(L"advapi32.dll", LONG, RegDeleteKeyExW, 16, sys::RegDeleteKeyExOnXp,
                   (HKEY a, LPCWSTR b, REGSAM c, DWORD d), (a, b, c, d))
VDB_LATE_IMPORT_OR(L"kernel32.dll", ULONGLONG, GetTickCount64, 0, sys::GetTickCount64OnXp, (), ())
VDB_LATE_IMPORT_OR(L"shlwapi.dll", BOOL, IsOS, 4, sys::IsOSByOrdinal, (DWORD a), (a))
VDB_LATE_IMPORT_OR(L"kernel32.dll", BOOL, CancelIoEx, 8, sys::CancelIoExOnXp, (HANDLE a, LPOVERLAPPED b),
                   (a, b))
// Only called from Vista on; without them a shutdown shows no reason.
VDB_LATE_IMPORT(L"user32.dll", BOOL, ShutdownBlockReasonCreate, 8, FALSE, (HWND a, LPCWSTR b), (a, b))
VDB_LATE_IMPORT(L"user32.dll", BOOL, ShutdownBlockReasonDestroy, 4, FALSE, (HWND a), (a))

// Screen readers reach the skinned windows through these (WM_GETOBJECT).
VDB_LATE_IMPORT(L"oleacc.dll", LRESULT, LresultFromObject, 12, static_cast<LRESULT>(E_NOINTERFACE),
                (REFIID a, WPARAM b, LPUNKNOWN c), (a, b, c))
VDB_LATE_IMPORT(L"oleacc.dll", HRESULT, CreateStdAccessibleObject, 16,
                HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), (HWND a, LONG b, REFIID c, void** d), (a, b, c, d))
