#include "install/delta/installed_base.h"

#include <windows.h>

#include <map>

#include "framework/run_log.h"
#include "install/archive/crc32.h"

namespace install {
namespace {

// Size and CRC of installed files, each read once however many bases name it.
class CInstalledFiles {
public:
    explicit CInstalledFiles(const std::wstring& engineRoot) : engineRoot_(engineRoot) {}

    bool Holds(const std::wstring& path, uint64_t size, uint32_t crc) {
        auto known = files_.find(path);
        if (known == files_.end()) known = files_.emplace(path, Sum()).first;
        Sum& sum = known->second;
        if (!sum.sized) {
            // The size first: a file of another size needs no CRC.
            WIN32_FILE_ATTRIBUTE_DATA data = {};
            sum.sized = true;
            sum.readable =
                ::GetFileAttributesExW((engineRoot_ + L"\\" + path).c_str(), GetFileExInfoStandard, &data) &&
                !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
            sum.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
        if (!sum.readable || sum.size != size) return false;
        if (!sum.summed) {
            uint64_t read = 0;
            sum.summed = true;
            sum.readable = FileSizeAndCrc(engineRoot_ + L"\\" + path, read, sum.crc) && read == sum.size;
        }
        return sum.readable && sum.crc == crc;
    }

private:
    struct Sum {
        bool sized = false;
        bool summed = false;
        bool readable = false;
        uint64_t size = 0;
        uint32_t crc = 0;
    };
    std::wstring engineRoot_;
    std::map<std::wstring, Sum> files_;
};

}  // namespace

int FindInstalledBase(const DeltaManifest& manifest, const std::wstring& engineRoot) {
    CInstalledFiles installed(engineRoot);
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
    for (const DeltaFile& file : manifest.files)
        if (!installed.Holds(file.path, file.size, file.crc)) return false;
    return !manifest.files.empty();
}

}  // namespace install
