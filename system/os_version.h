#pragma once
// Operating-system tests. Callers depend on each exact condition, gaps included (10.0 is not
// "minor above 1"), so each test is also offered on a given version for the decision alone.
#include <windows.h>

namespace sys {

struct OsVersion {
    DWORD major = 0;
    DWORD minor = 0;
};

// The plain GetVersionExW answer (0.0 when it fails).
OsVersion ReportedOsVersion();

// From GetVersion, read once when the program starts: above 5, or 5 with a minor other than 0.
bool IsXpOrLater();
bool IsVistaOrLater();  // major above 5
bool IsWindowsXp();     // 5.1
bool IsVersion52();     // 5.2
bool IsMinorAbove1();   // major above 5 and minor above 1: 6.2 and 6.3, not 6.0, 6.1 or 10.0
bool IsXpFamily();      // IdentifyWindows gives 2
// What the installer runs on: XP or later (as at program start), but not 5.2.
bool IsSupportedWindows();

bool IsXpOrLater(const OsVersion& v);
bool IsVistaOrLater(const OsVersion& v);
bool IsWindowsXp(const OsVersion& v);
bool IsVersion52(const OsVersion& v);
bool IsMinorAbove1(const OsVersion& v);

// Whether the suite's self-protection must be lifted before files are placed: by the native
// processor architecture and the product version of kernel32.dll.
bool NeedsSelfProtectionLift();
// The decision alone. productVersionMs is the high half of the product version (major in its
// high word); without a version the answer is no.
bool NeedsSelfProtectionLift(WORD nativeArchitecture, bool haveVersion, DWORD productVersionMs);

// The facts the system identification maps to a code.
struct WindowsFacts {
    DWORD major = 0;
    DWORD minor = 0;
    BYTE productType = 0;  // VER_NT_WORKSTATION, VER_NT_DOMAIN_CONTROLLER, VER_NT_SERVER
    WORD suiteMask = 0;
    WORD nativeArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
};

// 1 Windows 2000, 2 XP (and XP x64), 3 Vista, 4 Server 2003, 5 Windows 7, 6 Server 2008,
// 7 Server 2008 R2, 8 Windows 8, 9 Windows 8.1; 0 for everything else and embedded systems.
int ClassifyWindows(const WindowsFacts& facts);

// The service-pack number of a "CSDVersion" text ("Service Pack 3" gives 3), else 0.
DWORD ServicePackFromCsdVersion(const wchar_t* csdVersion);

// Identifies the running Windows. The reported version is replaced by the file version of the
// kernel image when that is higher (compatibility shims lower the reported one). Any
// out-parameter may be null.
int IdentifyWindows(DWORD* major, DWORD* minor, DWORD* servicePack);

// The processor architecture of the machine, not of this 32-bit process.
WORD NativeProcessorArchitecture();

}  // namespace sys
