// Placing an unpacked set in the engine folder, both ways, in one process: today's copy of each
// unpacked file beside its target and a rename over it (ReplaceEngineFile, from a work folder),
// against unpacking straight into the staging folder and switching by renames under a journal.
// Prints the times of each unpacking and each placement.
//
//   bench_place 7Z_DLL INSTALLER_EXE WORK_FOLDER ENGINE_ROOT
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "install/archive_library.h"
#include "install/engine_files.h"
#include "install/folder_tree.h"
#include "install/payload_extraction.h"
#include "install/set_switch.h"
#include "install/staging_area.h"
#include "install/swap_journal.h"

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_place 7Z_DLL INSTALLER_EXE WORK_FOLDER ENGINE_ROOT\n");
        return 2;
    }
    const std::wstring work = std::wstring(argv[3]) + L"\\temp_files";
    const std::wstring engineRoot = argv[4];
    if (!install::LoadArchiveLibrary(argv[1])) return 3;
    HMODULE payload = ::LoadLibraryExW(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!payload || !install::CreateComplexDir(work) || !install::CreateComplexDir(engineRoot)) return 4;

    // Today: unpack into the work folder, then copy every file beside its target and rename.
    CItemRecorder today;
    LARGE_INTEGER start = Now();
    if (install::ExtractArchiveResource(work, payload, L"FILE", 511, &today) != 0) return 5;
    LARGE_INTEGER unpacked = Now();
    for (const auto& entry : today.entries) {
        const std::wstring source = work + L"\\" + entry.item;
        const std::wstring target = engineRoot + L"\\" + entry.item;
        if (install::ReplaceEngineFile(source.c_str(), target.c_str()) != install::ReplaceOutcome::kReplaced) return 6;
    }
    LARGE_INTEGER placed = Now();
    const double unpackWork = Seconds(start, unpacked), copyPlacement = Seconds(unpacked, placed);
    install::DeleteFolderTree(std::wstring(argv[3]) + L"\\", false);

    // Now: unpack into the staging folder beside the engine root, then switch by renames.
    const install::StagingArea area = install::StagingAreaFor(engineRoot);
    if (area.Empty() || !install::CreateComplexDir(area.Incoming())) return 7;
    CItemRecorder staged;
    start = Now();
    if (install::ExtractArchiveResource(area.Incoming(), payload, L"FILE", 511, &staged) != 0) return 8;
    unpacked = Now();
    install::SwapJournal journal;
    journal.incomingFolder = L"new";
    journal.entries = staged.entries;
    if (!install::WriteJournal(area.Journal(), journal)) return 9;
    const LARGE_INTEGER journaled = Now();
    install::CSetSwitch change(area, journal);
    if (!change.SwitchIn(nullptr)) return 10;
    const LARGE_INTEGER switched = Now();
    change.Commit();
    placed = Now();
    const double unpackStaged = Seconds(start, unpacked), switchPlacement = Seconds(unpacked, placed);

    std::fprintf(stderr,
                 "files=%u unpack_work_s=%.3f copy_placement_s=%.3f unpack_staged_s=%.3f switch_placement_s=%.3f "
                 "journal_s=%.3f renames_s=%.3f commit_s=%.3f\n",
                 static_cast<unsigned>(staged.entries.size()), unpackWork, copyPlacement, unpackStaged,
                 switchPlacement, Seconds(unpacked, journaled), Seconds(journaled, switched), Seconds(switched, placed));
    ::FreeLibrary(payload);
    return 0;
}
