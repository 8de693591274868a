/*
 * Tests a release's payload and reports the outcome as a result code. VerifyPayload loads the
 * archive library first, then lets the delta manifest choose the route: a trial rebuild for a
 * delta release, or a test of each archive named by the payload flags for a full one. Both routes
 * run while the library is loaded.
 */
#include "install/archive/payload_verification.h"

#include <windows.h>
#include <shlwapi.h>

#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/archive/archive_library.h"
#include "install/archive/carried_archives.h"
#include "install/archive/payload_extraction.h"
#include "install/delta/delta_release.h"
#include "install/switch/staging_area.h"

namespace install {
namespace {

// Unloads the library on both return paths below its declaration, after the return value has been
// computed.
struct LibraryUnloader {
    ~LibraryUnloader() { UnloadArchiveLibrary(); }
};

config::ResultCode TestCarriedArchives(HMODULE module) {
    // The release's flags: the configuration adopted them when the release was read.
    const uint32_t flags = config::Config().payloadFlags;
    config::ResultCode code = config::kResultOk;
    for (const CarriedArchive& archive : kCarriedArchives) {
        if (!(flags & archive.bit)) continue;
        // One failure does not end the loop: the remaining archives are still tested, and a later
        // success does not clear the code.
        if (TestArchiveResource(module, L"FILE", archive.id) != 0) code = config::kResultExtractionFailed;
    }
    return code;
}

// A fresh folder in Temp for a delta's trial rebuild.
std::wstring VerifyScratchFolder() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so the name is appended directly. Process id
    // and tick count keep runs apart; the folder is only named here, not created.
    return std::wstring(temp) + L"Tarvo_verify_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
           std::to_wstring(::GetTickCount());
}

}  // namespace

config::ResultCode VerifyPayload(HMODULE module) {
    const std::wstring library = SuiteArchiveLibraryPath();
    if (library.empty() || !::PathFileExistsW(library.c_str()) || !LoadArchiveLibrary(library)) {
        fw::LogStep(L"verify: archive library %ls missing or not loadable", library.c_str());
        return config::kResultNoArchiveLibrary;
    }
    LibraryUnloader unloader;
    DeltaManifest manifest;
    // A damaged manifest takes the delta route too. Only a release without a manifest may be
    // tested as a full one.
    if (ReadDeltaManifest(module, manifest) != DeltaManifestRead::kAbsent)
        return VerifyDeltaRelease(module, EngineRootOf(config::Config().suiteFolder), VerifyScratchFolder());
    return TestCarriedArchives(module);
}

}  // namespace install
