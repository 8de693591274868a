"""The shipped file itself: a 32-bit GUI executable that needs no DLL beyond Windows' own."""
import re
import subprocess
import unittest

import vdbsilent
from vdbtest import INSTALLER

# gdiplus.dll is deliberately absent: the program loads it itself so that it can report a
# system without it instead of failing to start.
WINDOWS_DLLS = {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "msimg32.dll", "urlmon.dll",
                "wininet.dll", "version.dll", "wintrust.dll", "crypt32.dll", "setupapi.dll", "iphlpapi.dll",
                "ws2_32.dll", "userenv.dll", "wtsapi32.dll", "psapi.dll", "rpcrt4.dll", "secur32.dll"}
# Windows' own but not KnownDLLs: an import would be looked for beside the executable first, so
# the program loads them from the system folder itself (test_dll_planting).
LOADED_AT_FIRST_USE = {"comctl32.dll", "crypt32.dll", "iphlpapi.dll", "msimg32.dll", "urlmon.dll", "version.dll",
                       "wintrust.dll"}


class ExecutableTest(unittest.TestCase):
    def test_is_a_self_contained_32_bit_gui_program(self):
        headers = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(INSTALLER)], capture_output=True,
                                 text=True, check=True).stdout
        self.assertIn("Magic\t\t\t010b\t(PE32)", headers)
        self.assertRegex(headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertTrue(imported, headers)
        self.assertLessEqual(imported, WINDOWS_DLLS, f"not Windows' own: {imported - WINDOWS_DLLS}")
        self.assertEqual(imported & LOADED_AT_FIRST_USE, set())

    def test_a_packed_variant_stays_a_well_formed_page_aligned_image(self):
        # Page-aligned sections are mapped by Wine straight from the file; unaligned ones are
        # read into private memory, the whole payload with them, before the program starts.
        packed = vdbsilent.payload_variant()
        result = subprocess.run(["i686-w64-mingw32-objdump", "-p", "-h", str(packed)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"FileAlignment\s+00001000")
        offsets = re.findall(r"^\s*\d+ \S+\s+[0-9a-f]{8}\s+[0-9a-f]{8}\s+[0-9a-f]{8}\s+([0-9a-f]{8})", result.stdout, re.M)
        self.assertIn(".rsrc", result.stdout)
        self.assertTrue(offsets)
        self.assertEqual([o for o in offsets if int(o, 16) % 0x1000], [])


if __name__ == "__main__":
    unittest.main()
