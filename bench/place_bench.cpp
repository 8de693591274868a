// What the switch costs against what the platform charges, in one process: unpacking into the
// staging folder alone (no flush), then unpacking with every staged file flushed as it is
// written and the switch of the set by renames under a journal (the worker's way), then the
// same number of bare renames of empty files. Prints the times of one run.
//
//   bench_place 7Z_DLL INSTALLER_EXE ENGINE_ROOT plain-first|switch-first
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "install/archive/archive_library.h"
#include "install/archive/payload_extraction.h"
#include "install/switch/folder_tree.h"
#include "install/switch/staged_flush.h"
#include "install/switch/staging_area.h"
#include "install/switch/swap_journal.h"
#include "install/switch/switch_run.h"

namespace {

// Collects what the worker collects: item paths with their size and CRC from the archive; with
// a flusher, hands it each written file as the worker does.
class CItemRecorder : public install::IExtractCallback {
public:
    explicit CItemRecorder(install::CStagedFileFlusher* flusher) : flusher_(flusher) {}
    void OnExtractBegin(const wchar_t*, const wchar_t*) override {}
    int OnExtractItem(UINT32, UINT32, const wchar_t*, bool, const FILETIME*) override { return install::kExtractItem; }
    void OnItemChecksum(const wchar_t* itemPath, UINT64 size, UINT32 crc, bool) override {
        install::JournalEntry entry;
        entry.item = itemPath;
        entry.size = size;
        entry.crc = crc;
        entries.push_back(entry);
    }
    bool TakeWrittenFile(HANDLE file) override {
        if (!flusher_) return false;
        flusher_->Take(file);
        return true;
    }
    void OnItemExtracted(UINT32, UINT32, const wchar_t*, bool) override {}
    void OnExtractEnd(bool) override {}

    std::vector<install::JournalEntry> entries;

private:
    install::CStagedFileFlusher* flusher_;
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

// Unpacking alone, nothing flushed: the baseline of the whole step.
bool UnpackPlain(HMODULE payload, const install::StagingArea& area, double& seconds) {
    if (!install::CreateComplexDir(area.Incoming())) return false;
    CItemRecorder plain(nullptr);
    const LARGE_INTEGER start = Now();
    if (install::ExtractArchiveResource(area.Incoming(), payload, L"FILE", 511, &plain) != 0) return false;
    seconds = Seconds(start, Now());
    install::DeleteFolderTree(area.Incoming(), false);
    return true;
}

struct SwitchTimes {
    double unpack = 0, flushWait = 0, placement = 0;
    size_t files = 0;
};

// The worker's way: unpacking with each file flushed on the flusher's thread, the wait for the
// last flushes, then the switch (marker, journal, renames, the old set kept).
bool UnpackAndSwitch(HMODULE payload, const install::StagingArea& area, SwitchTimes& times) {
    if (!install::CreateComplexDir(area.Incoming())) return false;
    install::CStagedFileFlusher flusher;
    CItemRecorder staged(&flusher);
    const LARGE_INTEGER start = Now();
    if (install::ExtractArchiveResource(area.Incoming(), payload, L"FILE", 511, &staged) != 0) return false;
    const LARGE_INTEGER unpacked = Now();
    if (!flusher.Finish()) return false;
    const LARGE_INTEGER flushed = Now();
    install::SwapJournal journal;
    journal.incomingFolder = L"new";
    journal.entries = staged.entries;
    if (install::RunSetSwitch(area, journal, 1, nullptr) != install::SwitchRunResult::kSwitched) return false;
    times.unpack = Seconds(start, unpacked);
    times.flushWait = Seconds(unpacked, flushed);
    times.placement = Seconds(flushed, Now());
    times.files = staged.entries.size();
    return true;
}

}  // namespace

// ORDER (plain-first or switch-first) says which unpacking goes first: the second pays for the
// write-back of the first's 200 MB, so the caller alternates it.
int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_place 7Z_DLL INSTALLER_EXE ENGINE_ROOT plain-first|switch-first\n");
        return 2;
    }
    const std::wstring engineRoot = argv[3];
    const bool plainFirst = std::wstring(argv[4]) == L"plain-first";
    if (!install::LoadArchiveLibrary(argv[1])) return 3;
    HMODULE payload = ::LoadLibraryExW(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    const install::StagingArea area = install::StagingAreaFor(engineRoot);
    if (!payload || area.Empty()) return 4;

    double plain = 0;
    SwitchTimes change;
    if (plainFirst && !UnpackPlain(payload, area, plain)) return 5;
    if (!UnpackAndSwitch(payload, area, change)) return 6;
    if (!plainFirst && !UnpackPlain(payload, area, plain)) return 5;
    const double bareRenames = BareRenamesSeconds(area.root + L"bare_renames", change.files);
    if (bareRenames < 0) return 7;

    std::fprintf(stderr,
                 "files=%u unpack_plain_s=%.3f unpack_flushed_s=%.3f flush_wait_s=%.3f switch_placement_s=%.3f "
                 "bare_renames_s=%.3f\n",
                 static_cast<unsigned>(change.files), plain, change.unpack, change.flushWait, change.placement,
                 bareRenames);
    ::FreeLibrary(payload);
    return 0;
}
