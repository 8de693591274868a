"""DLLs planted beside the executable (a downloads folder) are never loaded: neither by the
loader at start-up nor when the program first uses them."""
import subprocess
import unittest

from vdbtest import INSTALLER, WineTestCase

# Windows DLLs the program uses that are not KnownDLLs, so a bare-name load would search the
# executable's folder first; with the functions a planted copy must export for the loader to
# accept it in place of the real one.
PLANTABLE = {
    "comctl32": ["InitCommonControls", "InitCommonControlsEx"],
    "crypt32": ["CertCloseStore", "CertFindCertificateInStore", "CertFreeCertificateContext", "CryptMsgClose",
                "CryptMsgGetParam", "CryptQueryObject"],
    "iphlpapi": ["GetAdaptersInfo"],
    "msimg32": ["AlphaBlend"],
    "urlmon": ["URLDownloadToCacheFileW"],
    "version": ["GetFileVersionInfoSizeW", "GetFileVersionInfoW", "VerQueryValueW"],
    "wintrust": ["WinVerifyTrust"],
}

# Leaves NAME.dll.loaded beside itself when a process loads it, NAME.dll.called when any of its
# functions is called.
FAKE_DLL = r"""
#include <windows.h>
static HINSTANCE self;
static void Mark(const char* suffix) {
    char path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    lstrcpyA(path + length, suffix);
    CloseHandle(CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
}
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    self = instance;
    if (reason == DLL_PROCESS_ATTACH) Mark(".loaded");
    return TRUE;
}
int Stub(void) { Mark(".called"); return 0; }
"""

# Imports one function of each planted DLL: its run shows that the loader takes the copies beside
# it, so that their absence in the installer's run means something.
PROBE = "\n".join(f"__declspec(dllimport) int {functions[0]}(void);" for functions in PLANTABLE.values()) + """
int main(void) {
    void* volatile used[] = {""" + ", ".join(f"(void*)&{functions[0]}" for functions in PLANTABLE.values()) + """};
    return used[0] == 0;
}
"""


class DllPlantingTest(WineTestCase):
    def setUp(self):
        super().setUp()
        self.folder = self.work / "downloads"
        self.folder.mkdir()
        source = self.folder / "fake.c"
        source.write_text(FAKE_DLL)
        for name, functions in PLANTABLE.items():
            definition = self.folder / f"{name}.def"
            definition.write_text(f"LIBRARY {name}.dll\nEXPORTS\n" + "".join(f"  {f}=Stub\n" for f in functions))
            self.compile("-shared", "-o", self.folder / f"{name}.dll", source, definition)
        # What Windows does for DLLs outside KnownDLLs: a copy found first in the search wins.
        native_first = ",".join(PLANTABLE) + "=n,b"
        self.planted_env = self.env(WINEDLLOVERRIDES=f"mscoree,mshtml=;{native_first}")

    def compile(self, *args):
        subprocess.run(["i686-w64-mingw32-gcc", "-O1", "-s", *map(str, args)], check=True, timeout=120,
                       capture_output=True)

    def markers(self):
        # Named after the module as its importer spelt it (COMCTL32.DLL.loaded).
        return sorted(path.name.lower() for path in self.folder.iterdir() if path.suffix in (".loaded", ".called"))

    def test_the_planted_dlls_load_into_a_program_that_imports_them(self):
        source = self.folder / "probe.c"
        source.write_text(PROBE)
        probe = self.folder / "probe.exe"
        self.compile("-o", probe, source, *(self.folder / f"{name}.dll" for name in PLANTABLE))
        code, _ = self.run_installer(exe=probe, env=self.planted_env)
        self.assertEqual(code, 0)
        self.assertLessEqual({f"{name}.dll.loaded" for name in PLANTABLE}, set(self.markers()))

    def test_installer_beside_planted_dlls_loads_none_of_them(self):
        # The silent branch without a suite also initialises the common controls, so comctl32
        # is loaded at first use here, with the planted copy beside the executable.
        installer = self.folder / "OfflineVdbInstaller.exe"
        installer.write_bytes(INSTALLER.read_bytes())
        code, log = self.run_installer("/s", exe=installer, env=self.planted_env)
        # Wine's own user32.dll imports version.dll (Windows' does not), so the planted copy is
        # loaded and called for Wine's sake whatever the program does; that the program itself
        # does not import it is test_executable's check.
        self.assertEqual([marker for marker in self.markers() if not marker.startswith("version.dll")], [], log)
        self.assertEqual(code, 119, log)
        self.assertIn("guards taken", log)


if __name__ == "__main__":
    unittest.main()
