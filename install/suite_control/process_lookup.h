#pragma once
// Running processes by image name. Each lookup takes a fresh snapshot; names are compared
// trimmed and without regard to case, exactly on the file name ("KvSafeTray.exe"). This
// process itself is never among the matches.
#include <windows.h>

#include <string>
#include <vector>

namespace install {

// The id of one running process with that image name; false when none runs.
bool FindProcessId(const std::wstring& imageName, DWORD& processId);
// Every running process with that image name, in snapshot order.
std::vector<DWORD> FindProcessIds(const std::wstring& imageName);
bool IsProcessRunning(const std::wstring& imageName);

// OpenProcess with PROCESS_TERMINATE and TerminateProcess with exit code 0; false when the
// process cannot be opened or terminated.
bool TerminateProcessById(DWORD processId);

// Polls once a second, at most maxPolls times, while imageName still runs. True when it is
// gone at the end.
bool WaitWhileProcessRuns(const std::wstring& imageName, int maxPolls);

}  // namespace install
