#pragma once
// Shell folders by name, with their CSIDL numbers: the folder names of the action script,
// which the folder macros know by the same names.
#include <windows.h>

#include <shlobj.h>

namespace install {

struct ShellFolderName {
    const wchar_t* name;
    int csidl;
};

// Compared case-insensitively. The script asks every user profile for these folders; the
// folder macros give the running user's.
inline constexpr ShellFolderName kScriptFolderNames[] = {
    {L"desktop", CSIDL_DESKTOP},       {L"programs", CSIDL_PROGRAMS},
    {L"personal", CSIDL_PERSONAL},     {L"appdata", CSIDL_APPDATA},
    {L"favorites", CSIDL_FAVORITES},   {L"startup", CSIDL_STARTUP},
    {L"recent", CSIDL_RECENT},         {L"sendto", CSIDL_SENDTO},
    {L"startmenu", CSIDL_STARTMENU},   {L"desktopdirectory", CSIDL_DESKTOPDIRECTORY},
    {L"fonts", CSIDL_FONTS},           {L"cookies", CSIDL_COOKIES},
    {L"history", CSIDL_HISTORY},       {L"windows", CSIDL_WINDOWS},
    {L"mypictures", CSIDL_MYPICTURES},
};

}  // namespace install
