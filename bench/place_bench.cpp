// Placing an unpacked set in the engine folder, both ways, in one process: today's copy of each
// unpacked file beside its target and a rename over it (ReplaceEngineFile, from a work folder),
// against unpacking straight into the staging folder and switching by renames under a journal.
// Prints the times of each unpacking and each placement, and what the switch's renames cost on
// their own, on empty files.
//
//   bench_place 7Z_DLL INSTALLER_EXE WORK_FOLDER ENGINE_ROOT today-first|switch-first
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "install/archive/archive_library.h"
#include "install/switch/engine_files.h"
#include "install/switch/folder_tree.h"
#include "install/archive/payload_extraction.h"
#include "install/switch/set_switch.h"
#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"

namespace {

// Collects what the worker collects: item paths with their size and CRC from the archive.
class CItemRecorder : public install::IExtractCallback {
public:
    void OnExtractBegin(const wchar_t*, const wchar_t*) override {}
    int OnExtractItem(UINT32, UINT32, const wchar_t*, bool, const FILETIME*) override { return install::kExtractItem; }
    void OnItemChecksum(const wchar_t* itemPath, UINT64 size, UINT32 crc, bool) override {
        install::JournalEntry entry;
        entry.item = itemPath;
        entry.size = size;
        entry.crc = crc;
        entries.push_back(entry);
    }
    void OnItemExtracted(UINT32, UINT32, const wchar_t*, bool) override {}
    void OnExtractEnd(bool) override {}

    std::vector<install::JournalEntry> entries;
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now;
}

// What this platform charges for the switch's renames alone: as many renames as the switch makes
// (one out, one in, per file), of empty files on the same volume, with nothing else around them.
double BareRenamesSeconds(const std::wstring& folder, size_t files) {
    const std::wstring from = folder + L"\\from", to = folder + L"\\to";
    if (!install::CreateComplexDir(from) || !install::CreateComplexDir(to)) return -1;
    for (size_t i = 0; i < files; ++i) {
        const std::wstring name = from + L"\\emalware." + std::to_wstring(i);
        ::CloseHandle(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    auto renameAll = [files](const std::wstring& source, const std::wstring& destination) {
        for (size_t i = 0; i < files; ++i) {
            const std::wstring name = L"\\emalware." + std::to_wstring(i);
            if (!::MoveFileW((source + name).c_str(), (destination + name).c_str())) return false;
        }
        return true;
    };
    const LARGE_INTEGER start = Now();
    if (!renameAll(from, to) || !renameAll(to, from)) return -1;
    const double seconds = Seconds(start, Now());
    install::DeleteFolderTree(folder, false);
    return seconds;
}

struct TodayTimes {
    double unpack = 0, placement = 0;
};

// Today: unpack into the work folder, then copy every file beside its target and rename.
bool PlaceToday(HMODULE payload, const std::wstring& workFolder, const std::wstring& engineRoot, TodayTimes& times) {
    const std::wstring work = workFolder + L"\\temp_files";
    CItemRecorder today;
    const LARGE_INTEGER start = Now();
    if (!install::CreateComplexDir(work) || install::ExtractArchiveResource(work, payload, L"FILE", 511, &today) != 0)
        return false;
    const LARGE_INTEGER unpacked = Now();
    for (const auto& entry : today.entries) {
        const std::wstring source = work + L"\\" + entry.item;
        const std::wstring target = engineRoot + L"\\" + entry.item;
        if (install::ReplaceEngineFile(source.c_str(), target.c_str()) != install::ReplaceOutcome::kReplaced)
            return false;
    }
    times.unpack = Seconds(start, unpacked);
    times.placement = Seconds(unpacked, Now());
    install::DeleteFolderTree(workFolder + L"\\", false);
    return true;
}

struct SwitchTimes {
    double unpack = 0, placement = 0, journal = 0, renames = 0, commit = 0;
    size_t files = 0;
};

// Now: unpack into the staging folder beside the engine root, then switch by renames.
bool PlaceBySwitch(HMODULE payload, const install::StagingArea& area, SwitchTimes& times) {
    if (!install::CreateComplexDir(area.Incoming())) return false;
    CItemRecorder staged;
    const LARGE_INTEGER start = Now();
    if (install::ExtractArchiveResource(area.Incoming(), payload, L"FILE", 511, &staged) != 0) return false;
    const LARGE_INTEGER unpacked = Now();
    install::SwapJournal journal;
    journal.incomingFolder = L"new";
    journal.entries = staged.entries;
    if (!install::WriteJournal(area.Journal(), journal)) return false;
    const LARGE_INTEGER journaled = Now();
    install::CSetSwitch change(area, journal);
    if (!change.SwitchIn(nullptr)) return false;
    const LARGE_INTEGER switched = Now();
    change.Commit();
    const LARGE_INTEGER placed = Now();
    times.unpack = Seconds(start, unpacked);
    times.placement = Seconds(unpacked, placed);
    times.journal = Seconds(unpacked, journaled);
    times.renames = Seconds(journaled, switched);
    times.commit = Seconds(switched, placed);
    times.files = staged.entries.size();
    return true;
}

}  // namespace

// Both ways replace the set already in ENGINE_ROOT. ORDER (today-first or switch-first) says
// which goes first: the second pays for the write-back of the first's 200 MB, so the caller
// alternates it.
int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_place 7Z_DLL INSTALLER_EXE WORK_FOLDER ENGINE_ROOT today-first|switch-first\n");
        return 2;
    }
    const std::wstring workFolder = argv[3];
    const std::wstring engineRoot = argv[4];
    const bool todayFirst = std::wstring(argv[5]) == L"today-first";
    if (!install::LoadArchiveLibrary(argv[1])) return 3;
    HMODULE payload = ::LoadLibraryExW(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    const install::StagingArea area = install::StagingAreaFor(engineRoot);
    if (!payload || area.Empty()) return 4;

    TodayTimes today;
    SwitchTimes change;
    if (todayFirst && !PlaceToday(payload, workFolder, engineRoot, today)) return 5;
    if (!PlaceBySwitch(payload, area, change)) return 6;
    if (!todayFirst && !PlaceToday(payload, workFolder, engineRoot, today)) return 5;
    const double bareRenames = BareRenamesSeconds(area.root + L"bare_renames", change.files);
    if (bareRenames < 0) return 7;

    std::fprintf(stderr,
                 "files=%u unpack_work_s=%.3f copy_placement_s=%.3f unpack_staged_s=%.3f switch_placement_s=%.3f "
                 "journal_s=%.3f renames_s=%.3f commit_s=%.3f bare_renames_s=%.3f\n",
                 static_cast<unsigned>(change.files), today.unpack, today.placement, change.unpack, change.placement,
                 change.journal, change.renames, change.commit, bareRenames);
    ::FreeLibrary(payload);
    return 0;
}
