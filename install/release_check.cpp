/*
 * Decides whether a release is already in place by comparing listed sizes and CRCs with files on
 * disk. IsReleaseCurrent tries the delta manifest first; otherwise it loads the archive library
 * and hands the pending renames to IsReleaseInstalled. That turns them into a map with
 * FilesAfterRestart and checks each listed item against the file that will hold its place. The
 * first mismatch ends the check.
 */
#include "install/release_check.h"

#include <shlwapi.h>

#include "framework/run_log.h"
#include "install/archive/archive_library.h"
#include "install/archive/carried_archives.h"
#include "install/archive/crc32.h"
#include "install/archive/payload_extraction.h"
#include "install/delta/delta_manifest.h"
#include "install/delta/installed_base.h"
#include "install/lower_case.h"
#include "install/switch/restart_pending.h"
#include "install/switch/staging_area.h"

namespace install {
namespace {

std::wstring WithoutNtPrefix(std::wstring path) {
    if (!path.empty() && path[0] == L'!') path.erase(0, 1);  // the replace mark
    if (path.compare(0, 4, L"\\??\\") == 0) path.erase(0, 4);
    return path;
}

// Whether the file that target is (or becomes at the next restart) has size and crc.
bool HoldsItem(const std::wstring& target, const ArchiveFileItem& item,
               const std::map<std::wstring, std::wstring>& afterRestart) {
    // The map's keys are lower-cased, so the lookup must be too. A target with an empty entry will
    // be gone after the restart and cannot match, whatever is on disk now.
    const auto pending = afterRestart.find(Lower(target));
    const std::wstring file = pending == afterRestart.end() ? target : pending->second;
    uint64_t size = 0;
    uint32_t crc = 0;
    return !file.empty() && FileSizeAndCrc(file, size, crc) && size == item.size && crc == item.crc;
}

}  // namespace

std::map<std::wstring, std::wstring> FilesAfterRestart(const std::vector<std::wstring>& pending) {
    std::map<std::wstring, std::wstring> after;
    // The strings come in pairs of source and target, where an empty target means deletion. A last
    // string without a partner is ignored.
    for (size_t i = 0; i + 1 < pending.size(); i += 2) {
        const std::wstring source = WithoutNtPrefix(pending[i]);
        const std::wstring target = WithoutNtPrefix(pending[i + 1]);
        if (source.empty()) continue;
        // The source leaves its place; what it was to become moves with it.
        const auto renamed = after.find(Lower(source));
        // Chains resolve to the file that exists now: after a to b and then b to c, the entry for
        // c is a, while a and b are empty.
        const std::wstring moved = renamed == after.end() ? source : renamed->second;
        // The source is cleared before the target is set, so a file renamed onto itself keeps its
        // entry.
        after[Lower(source)] = L"";
        if (!target.empty()) after[Lower(target)] = moved;
    }
    return after;
}

bool IsReleaseInstalled(HMODULE module, uint32_t payloadFlags, const std::wstring& suiteFolder,
                        const std::vector<std::wstring>& pending) {
    const std::wstring engineRoot = EngineRootOf(suiteFolder);
    const std::map<std::wstring, std::wstring> afterRestart = FilesAfterRestart(pending);
    size_t compared = 0;
    for (const CarriedArchive& archive : kCarriedArchives) {
        if (!(payloadFlags & archive.bit)) continue;
        std::vector<ArchiveFileItem> files;
        if (!ListArchiveResource(module, L"FILE", archive.id, files)) return false;
        for (const ArchiveFileItem& item : files) {
            // 7-Zip keeps no CRC for an empty file; the CRC-32 of nothing is 0.
            if (!item.crcDefined && item.size != 0) {
                fw::LogStep(L"release check: %ls has no CRC in the archive", item.path.c_str());
                return false;
            }
            if (!HoldsItem(engineRoot + L"\\" + item.path, item, afterRestart)) {
                fw::LogStep(L"release check: %ls differs from the release's", item.path.c_str());
                return false;
            }
            ++compared;
        }
    }
    // When payloadFlags selects no archive, the loop compares nothing and this logs 0 files.
    fw::LogStep(L"release check: all %u files of the release are installed", static_cast<unsigned>(compared));
    return true;
}

bool IsReleaseCurrent(HMODULE module, uint32_t payloadFlags, const std::wstring& suiteFolder) {
    // A delta's manifest lists the new set's sizes and CRCs itself: no archive to list.
    DeltaManifest delta;
    // Any other outcome of the read goes on to the full comparison below.
    if (ReadDeltaManifest(module, delta) == DeltaManifestRead::kRead)
        return IsDeltaReleaseInstalled(delta, EngineRootOf(suiteFolder));
    const std::wstring library = SuiteArchiveLibraryPath();
    if (library.empty() || !::PathFileExistsW(library.c_str()) || !LoadArchiveLibrary(library)) {
        fw::LogStep(L"release check: archive library %ls missing or not loadable", library.c_str());
        return false;
    }
    // The result is held in a variable so that the library is unloaded after either answer, and
    // not before the listing is done.
    const bool installed = IsReleaseInstalled(module, payloadFlags, suiteFolder, ReadPendingRenames());
    UnloadArchiveLibrary();
    return installed;
}

}  // namespace install
