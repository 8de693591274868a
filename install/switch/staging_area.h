#pragma once
// The installer's staging folder beside the engine root ("<suite>\deepscan\SDEng" has
// "<suite>\deepscan\Tarvo_installer_staging"): on the engine's volume, so that a staged file
// reaches its place by a rename. It holds
//   new\       the set being switched in (unpacked or copied here)
//   outgoing\  the files the switch takes out of the engine folder
//   previous\  the last good set, kept for a rollback, with previous.txt saying what it was
//   retired\   the set previous\ held, until its successor is recorded (install/switch/kept_set.h)
//   journal.txt, journal.progress  the switch in progress (install/switch/swap_journal.h)
//   set-aside-<date>\  records that could not be read, kept for the help desk
//   lock       held open by the run that uses the folder
#include <cstdint>
#include <string>
#include <vector>

#include "framework/unique_handle.h"

namespace install {

struct StagingArea {
    std::wstring engineRoot;  // no trailing "\"
    std::wstring root;        // ends with "\"

    std::wstring Folder(const std::wstring& name) const { return root + name; }
    std::wstring Incoming() const { return Folder(L"new"); }
    std::wstring Outgoing() const { return Folder(L"outgoing"); }
    std::wstring Previous() const { return Folder(L"previous"); }
    std::wstring Journal() const { return Folder(L"journal.txt"); }
    std::wstring Progress() const { return Folder(L"journal.progress"); }
    std::wstring PreviousManifest() const { return Folder(L"previous.txt"); }
    std::wstring OutgoingManifest() const { return Folder(L"outgoing.txt"); }
    std::wstring Retired() const { return Folder(L"retired"); }
    std::wstring RetiredManifest() const { return Folder(L"retired.txt"); }
    std::wstring Lock() const { return Folder(L"lock"); }
    bool Empty() const { return root.empty(); }
};

// The engine root of a suite folder: "<suite>\deepscan\SDEng".
std::wstring EngineRootOf(const std::wstring& suiteFolder);

// The staging area of an engine root; empty when the paths would not fit.
StagingArea StagingAreaFor(const std::wstring& engineRoot);

// Whether the volume of folder (the folder need not exist yet) has more than bytes free for
// the caller, with a margin for the file system's own needs.
bool VolumeHasRoomFor(const std::wstring& folder, uint64_t bytes);

// Bytes free for the caller on the volume of folder; 0 when unknown.
uint64_t FreeBytesOnVolumeOf(const std::wstring& folder);

// Moves the named entries of the staging folder (files or folders, those that exist) into a
// fresh "set-aside-YYYYMMDD-hhmmss" folder there, so that a state this program cannot trust
// blocks no later run yet stays for the help desk; logs why. False when one could not be moved.
bool SetAsideStagingState(const StagingArea& area, const std::vector<std::wstring>& names,
                          const wchar_t* why);

// Holds path open without delete sharing while the owner lives (created when missing), so
// that a later run can tell the folder is in use (IsHeldByAnotherRun).
fw::UniqueFile HoldRunLock(const std::wstring& path);
// True when path is a lock that some running process holds.
bool IsHeldByAnotherRun(const std::wstring& path);

}  // namespace install
