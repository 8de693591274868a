#pragma once
// A delta release as one run uses it: its manifest read from the release's module, the base
// the machine holds, its archives unpacked through the suite's archive library, the new set
// rebuilt from them. The run then switches the rebuilt files exactly as a full release's.
#include <windows.h>

#include <string>
#include <vector>

#include "config/result_codes.h"
#include "install/archive/extract_callback.h"
#include "install/delta/delta_manifest.h"
#include "install/delta/delta_rebuild.h"

namespace install {

enum class DeltaFit {
    kBase,     // a base is installed: the delta applies
    kCurrent,  // the new set is installed already: nothing to do
    kNoBase,   // neither: the machine needs a full release
};

class CDeltaRelease {
public:
    // Reads module's manifest. kAbsent: a full release.
    DeltaManifestRead Load(HMODULE module);
    bool Loaded() const { return loaded_; }
    const DeltaManifest& Manifest() const { return manifest_; }

    // Reads the installed files only (before anything is shut down). With kBase, Base() is the
    // newest base the machine holds.
    DeltaFit MatchInstalled(const std::wstring& engineRoot);
    unsigned Base() const { return base_; }
    std::wstring BaseIdentity() const { return loaded_ ? manifest_.bases[base_].identity : std::wstring(); }

    // Unpacks the delta archives of module (the archive library loaded) into folder. 0, or 117
    // when one does not unpack whole (-2 from the extraction, a write failure, is 117 too: the
    // folder is the work folder, not the engine's volume).
    config::ResultCode UnpackSteps(HMODULE module, const std::wstring& folder,
                                   IExtractCallback* progress) const;

    // RebuildChangedFiles from Base().
    config::ResultCode Rebuild(const RebuildFolders& folders, std::vector<RebuiltFile>& rebuilt) const;

private:
    DeltaManifest manifest_;
    bool loaded_ = false;
    unsigned base_ = 0;
};

// What kind of release the run's worker (or /verify) read, and the base a delta started from
// (empty when it found none), for the result record. Written before the run ends, read after.
struct ReleaseKindNote {
    bool delta = false;
    std::wstring base;
};
ReleaseKindNote& RunReleaseKind();

// The fit of module's release before anything runs: kBase also for a full release and for a
// damaged manifest (its unpacking then fails with 117).
DeltaFit FitOfRelease(HMODULE module, const std::wstring& engineRoot);

// /verify of a delta release in module: whether it fits the machine and every rebuilt file
// passes its check, rebuilt into scratch (a fresh folder, deleted again). 0; 126 when no base
// is installed (0 when the new set is); 117 when an archive or a result fails.
config::ResultCode VerifyDeltaRelease(HMODULE module, const std::wstring& engineRoot,
                                      const std::wstring& scratch);

}  // namespace install
