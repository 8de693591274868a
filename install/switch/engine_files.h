#pragma once
// What the switch needs to know of engine files, and switching the engines on. Runs on the
// thread that runs the installation.
#include <cstdint>
#include <string>

namespace install {

// Whether target (compared without regard to case) is one of the suite's self-protection
// modules, which are never renamed while the suite runs, only replaced at the restart.
bool IsProtectedEngineFile(const std::wstring& target);

// Records that target's replacement waits for the restart: for the suite's main program (not a protected
// file), MainProgramReplaced() becomes true.
void NoteReplacementAtRestart(const std::wstring& target);

// A fresh unused "Tar....tmp" name in folder (the empty file the system makes is removed).
std::wstring FreshTempNameIn(const std::wstring& folder);

// Whether the suite's main program was only staged for the next restart (then it is not
// started after the run).
bool MainProgramReplaced();

// Writes "EnableBD" (payload bit 0) and "EnableAvira" (bit 1) under HKLM
// "software\TarvoHalvex\DeepScan": 1 stays 1, 2 stays 2, 3 to 5 become 1, anything else
// (or nothing) becomes 2. Best effort: a key that cannot be opened is left alone, a value that
// cannot be written keeps what it had; either is logged, and the installation goes on.
void SetEngineSwitches(uint32_t payloadFlags);

}  // namespace install
