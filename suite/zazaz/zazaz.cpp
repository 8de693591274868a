// Stand-in for the suite's "ZaZaz.dll": only its version resource matters to the installer.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
