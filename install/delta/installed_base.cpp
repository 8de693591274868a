#include "install/delta/installed_base.h"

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
        if (known == files_.end()) {
            Sum sum;
            sum.readable = FileSizeAndCrc(engineRoot_ + L"\\" + path, sum.size, sum.crc);
            known = files_.emplace(path, sum).first;
        }
        return known->second.readable && known->second.size == size && known->second.crc == crc;
    }

private:
    struct Sum {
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
