#pragma once
// Folder macros of the action script's file section: shell folders, system and
// program-files folders with their 32- and 64-bit variants, Office installation and shared
// folders, and "CLSID:{...}" references to an in-process server's folder. The table is
// built once per process on first use and never refreshed. Installation thread only.
#include <map>
#include <string>

namespace install {

// Replaces text by the folder it names and returns true; false when it names none (then
// text is left lower-cased, unless it was a "CLSID:" reference or empty). want64 asks for the
// native program-files folders on 64-bit Windows.
bool ExpandFolderMacro(std::wstring& text, bool want64);

// The table as built on this machine (for tests and the step log).
const std::map<std::wstring, std::wstring>& FolderMacroTable();

}  // namespace install
