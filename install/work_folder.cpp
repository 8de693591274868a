/*
 * Picks a private folder path for the run: one name is made, then tried below the temporary folder
 * and after that at the root of the drives. config::CheckFolderUsable decides on each candidate,
 * and the first success ends the search.
 */
#include "install/work_folder.h"

#include <windows.h>

#include <cwchar>

#include "config/folder_checks.h"
#include "framework/run_log.h"

namespace install {

std::wstring MakeWorkFolderName() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t name[64];
    // Zero padding keeps the date part at 14 digits: 5 March 2024, 07:08:09 with tick count 1234
    // gives Tarvo_install_20240305070809_1234.
    std::swprintf(name, ARRAYSIZE(name), L"Tarvo_install_%04u%02u%02u%02u%02u%02u_%lu", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond, ::GetTickCount());
    return name;
}

WorkFolderChoice ChooseWorkFolder() {
    const std::wstring name = MakeWorkFolderName();
    WorkFolderChoice choice;

    wchar_t temp[MAX_PATH] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH, temp);
    // With too small a buffer GetTempPathW returns the size it needs, so MAX_PATH or more means
    // temp holds no usable path.
    if (length > 0 && length < MAX_PATH) {
        std::wstring candidate = temp;
        if (candidate.back() != L'\\') candidate += L'\\';
        candidate += name + L"\\";
        choice.code = config::CheckFolderUsable(candidate);
        fw::LogStep(L"work folder candidate %ls: %d", candidate.c_str(), choice.code);
        if (choice.code == config::kResultOk) {
            choice.folder = candidate;
            return choice;
        }
    }
    std::wstring candidate = L"A:\\" + name + L"\\";
    for (wchar_t drive = L'A'; drive <= L'Z'; ++drive) {
        candidate[0] = drive;
        choice.code = config::CheckFolderUsable(candidate);
        if (choice.code == config::kResultOk) {
            fw::LogStep(L"work folder found by the drive scan: %ls", candidate.c_str());
            choice.folder = candidate;
            choice.scannedDrive = drive;
            return choice;
        }
    }
    // Here code is the one from drive Z, and folder is still empty.
    fw::LogStep(L"no work folder: code %d", choice.code);
    return choice;
}

}  // namespace install
