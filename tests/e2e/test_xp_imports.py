"""The installer loads on 32-bit Windows XP SP3: its import table names only DLLs and functions
that system has, as listed (and checked against independent sources) in xp_sp3_imports.txt.
Wine exports every function whatever Windows version it reports, so only the file tells."""
import unittest
from pathlib import Path

from pe_imports import read_imports
from vdbtest import INSTALLER

BASELINE = Path(__file__).with_name("xp_sp3_imports.txt")


def read_baseline(path: Path) -> dict:
    """DLL name (lower case) -> set of the functions known to exist in it on XP SP3."""
    known, section = {}, None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line == "#" or line.startswith("# "):  # "#437" is an ordinal, not a comment
            continue
        if line.startswith("[") and line.endswith("]"):
            section = known.setdefault(line[1:-1].lower(), set())
        elif section is None or " " in line:
            raise ValueError(f"{path.name}:{number}: not a function of a [dll] section: {raw!r}")
        else:
            section.add(line)
    return known


def unknown_imports(imports: dict, known: dict) -> list:
    """"dll function" for every import the baseline does not list, DLLs it lacks as "dll *"."""
    found = []
    for dll, functions in sorted(imports.items()):
        if dll not in known:
            found.append(f"{dll} *")
        else:
            found += [f"{dll} {name}" for name in sorted(functions - known[dll])]
    return found


class XpImportsTest(unittest.TestCase):
    def test_the_installer_imports_only_what_32_bit_xp_sp3_exports(self):
        imports = read_imports(INSTALLER)
        self.assertIn("kernel32.dll", imports)
        self.assertIn("GetTickCount", imports["kernel32.dll"])
        unknown = unknown_imports(imports, read_baseline(BASELINE))
        self.assertEqual(unknown, [], f"{INSTALLER.name} imports what 32-bit Windows XP SP3 lacks, or what is not "
                         f"yet checked and listed in {BASELINE.name}:\n  " + "\n  ".join(unknown))

    def test_an_unlisted_function_or_dll_and_an_ordinal_are_reported(self):
        known = {"kernel32.dll": {"GetTickCount"}, "shlwapi.dll": {"#437"}}
        imports = {"kernel32.dll": {"GetTickCount", "GetTickCount64"}, "shlwapi.dll": {"#437", "IsOS"},
                   "api-ms-win-core-synch-l1-2-0.dll": {"WaitOnAddress"}}
        self.assertEqual(unknown_imports(imports, known),
                         ["api-ms-win-core-synch-l1-2-0.dll *", "kernel32.dll GetTickCount64", "shlwapi.dll IsOS"])


if __name__ == "__main__":
    unittest.main()
