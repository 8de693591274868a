/*
 * Decides whether the files below an engine root match one of a delta's bases or its finished new
 * set. Both entry points work alike: they collect the wanted paths and sizes, prefetch them
 * through a cache that lives for the one call, then ask that cache file by file. Holds computes no
 * CRC itself and rejects a file that has none, so Prefetch must run first with the same sizes.
 */
#include "install/delta/installed_base.h"

#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "framework/run_log.h"
#include "install/archive/crc32.h"
#include "install/delta/parallel_rebuild.h"

namespace install {
namespace {

// Size and CRC of installed files, each read once however many bases name it. The sizes come
// first (a file of another size needs no CRC); the CRCs of the files whose size fits are read
// on several threads.
class CInstalledFiles {
public:
    explicit CInstalledFiles(const std::wstring& engineRoot) : engineRoot_(engineRoot) {}

    void Prefetch(const std::vector<std::pair<std::wstring, uint64_t>>& wanted) {
        // These pointers stay valid while Sized adds more paths, because std::map does not move
        // its elements on insertion.
        std::vector<Sum*> todo;
        for (const auto& [path, size] : wanted) {
            Sum& sum = Sized(path);
            // Bases may want one path at different sizes: if the disk has 100 bytes, a wish for
            // 120 is passed over here and a wish for 100 is queued.
            if (!sum.readable || sum.size != size || sum.summed) continue;
            // Set before the CRC is read, so a second base naming the same file does not queue it
            // again and no two threads write to one Sum.
            sum.summed = true;
            todo.push_back(&sum);
        }
        std::vector<int> codes;
        // Zero bytes per item means the memory budget holds no file back. The work returns 0 even
        // for an unreadable file, since another code would stop the remaining reads.
        RunRebuilds(
            std::vector<uint64_t>(todo.size(), 0), RebuildThreads(),
            [&](size_t i) {
                Sum& sum = *todo[i];
                uint64_t read = 0;
                // A file whose length no longer equals the size looked up earlier becomes
                // unreadable here, so Holds rejects it.
                sum.readable =
                    FileSizeAndCrc(engineRoot_ + L"\\" + sum.path, read, sum.crc) && read == sum.size;
                return 0;
            },
            codes);
    }

    bool Holds(const std::wstring& path, uint64_t size, uint32_t crc) {
        const Sum& sum = Sized(path);
        return sum.readable && sum.size == size && sum.summed && sum.crc == crc;
    }

private:
    struct Sum {
        std::wstring path;
        bool readable = false;
        bool summed = false;
        uint64_t size = 0;
        uint32_t crc = 0;
    };

    // A missing file or a folder is cached too, as unreadable, so its attributes are not asked for
    // again.
    Sum& Sized(const std::wstring& path) {
        auto known = files_.find(path);
        if (known != files_.end()) return known->second;
        Sum& sum = files_[path];
        sum.path = path;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        sum.readable =
            ::GetFileAttributesExW((engineRoot_ + L"\\" + path).c_str(), GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        sum.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return sum;
    }

    std::wstring engineRoot_;
    std::map<std::wstring, Sum> files_;
};

}  // namespace

int FindInstalledBase(const DeltaManifest& manifest, const std::wstring& engineRoot) {
    CInstalledFiles installed(engineRoot);
    std::vector<std::pair<std::wstring, uint64_t>> wanted;
    for (const DeltaBase& base : manifest.bases)
        for (const BaseRequirement& need : base.needs) wanted.emplace_back(need.path, need.size);
    installed.Prefetch(wanted);
    // The test comes before the decrement: three bases are tried as 2, 1, 0, and an empty list
    // ends at once without the unsigned index wrapping. The highest index that fits wins.
    for (size_t i = manifest.bases.size(); i-- > 0;) {
        const DeltaBase& base = manifest.bases[i];
        bool met = true;
        for (const BaseRequirement& need : base.needs) {
            if (installed.Holds(need.path, need.size, need.crc)) continue;
            fw::LogStep(L"not base %ls: %ls differs", base.identity.c_str(), need.path.c_str());
            met = false;
            break;
        }
        if (met) {
            fw::LogStep(L"installed databases are base %ls of this delta", base.identity.c_str());
            return static_cast<int>(i);
        }
    }
    return kNoInstalledBase;
}

bool IsDeltaReleaseInstalled(const DeltaManifest& manifest, const std::wstring& engineRoot) {
    CInstalledFiles installed(engineRoot);
    std::vector<std::pair<std::wstring, uint64_t>> wanted;
    for (const DeltaFile& file : manifest.files) wanted.emplace_back(file.path, file.size);
    installed.Prefetch(wanted);
    for (const DeltaFile& file : manifest.files)
        if (!installed.Holds(file.path, file.size, file.crc)) return false;
    // An empty file list passes the loop without one check, so it must not count as installed.
    return !manifest.files.empty();
}

}  // namespace install
