#pragma once
// Administrator rights: whether this copy has a full administrator token, and the one
// relaunch through the shell's "runas" verb when it has not. Entry thread only.
#include <windows.h>

#include <string>

namespace app {

// What the token queries found; the decisions below are made on these alone.
struct TokenFacts {
    DWORD majorVersion = 0;
    DWORD minorVersion = 0;
    bool isUserAnAdmin = false;
    bool elevationKnown = false;  // the TokenElevation query succeeded
    bool elevated = false;
};

TokenFacts QueryTokenFacts();
bool IsElevationNeeded(const TokenFacts& facts);
bool IsElevationNeeded();

// True when a split token's full half (before Vista: this token) is in Administrators.
bool CanUserElevate();
// HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System" "EnableLUA" is DWORD 1.
bool IsLuaEnabled();

enum class ElevationStep { kRelaunch, kShowFailure, kGiveUp };
// The copy that was already relaunched never relaunches again.
ElevationStep ChooseElevationStep(const std::wstring& commandLine, bool canElevate, bool luaEnabled,
                                  bool showFailure);

// Starts the elevated copy once (its command line ends in "/elevated"), or tells the user to
// run the program as administrator. True when a relaunch was requested.
bool RelaunchElevated(const std::wstring& title, const std::wstring& failureText, bool showFailure);

}  // namespace app
