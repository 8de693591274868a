#include "install/archive/payload_verification.h"

#include <windows.h>
#include <shlwapi.h>

#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/archive/archive_library.h"
#include "install/archive/carried_archives.h"
#include "install/archive/payload_extraction.h"

namespace install {
namespace {

struct LibraryUnloader {
    ~LibraryUnloader() { UnloadArchiveLibrary(); }
};

config::ResultCode TestCarriedArchives(HMODULE module) {
    // The release's flags: the configuration adopted them when the release was read.
    const uint32_t flags = config::Config().payloadFlags;
    config::ResultCode code = config::kResultOk;
    for (const CarriedArchive& archive : kCarriedArchives) {
        if (!(flags & archive.bit)) continue;
        if (TestArchiveResource(module, L"FILE", archive.id) != 0) code = config::kResultExtractionFailed;
    }
    return code;
}

}  // namespace

config::ResultCode VerifyPayload(HMODULE module) {
    const std::wstring library = SuiteArchiveLibraryPath();
    if (library.empty() || !::PathFileExistsW(library.c_str()) || !LoadArchiveLibrary(library)) {
        fw::LogStep(L"verify: archive library %ls missing or not loadable", library.c_str());
        return config::kResultNoArchiveLibrary;
    }
    LibraryUnloader unloader;
    return TestCarriedArchives(module);
}

}  // namespace install
