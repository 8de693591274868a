#pragma once
// The silent run's payload source, the release named by /src: a module whose "FILE" resources
// hold the archives. It must pass the suite's signature check and is then loaded as resources
// only. It is opened once: the entry thread reads the release's values from it, the
// installation thread unpacks from the same module.
#include <string>

#include "config/release_values.h"
#include "framework/unique_handle.h"

namespace install {

// Checks path's signature and loads it as a resource module into module. lock keeps the
// file open without write sharing from the check until the caller has read the resources,
// so the file that was checked is the file that is read. Returns 0, kResultBadSignature
// (missing or not signed by the suite's maker) or kResultSourceNotLoadable.
int OpenPayloadSource(const std::wstring& path, fw::UniqueFile& lock, fw::UniqueModule& module);

class CPayloadSource {
public:
    // Opens path (OpenPayloadSource's checks) and reads its release values: 0, or
    // kResultSourceNotLoadable for an empty path or a file that does not exist, or the code
    // of OpenPayloadSource. Entry thread.
    int Open(const std::wstring& path);

    // Null until Open succeeded; stays loaded (and the file locked) while this object lives.
    HMODULE Module() const { return module_.get(); }
    const config::ReleaseValues& Values() const { return values_; }

private:
    fw::UniqueFile lock_;
    fw::UniqueModule module_;
    config::ReleaseValues values_;
};

}  // namespace install
