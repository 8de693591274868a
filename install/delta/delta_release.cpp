/*
 * Takes one delta release from its manifest to rebuilt files, with Load, MatchInstalled,
 * UnpackSteps and Rebuild called in that order on one object. Load fills the manifest and
 * MatchInstalled picks the base index that Rebuild starts from, so Rebuild belongs after a kBase
 * answer. Two free functions run this path on a local object: one stops at the fit, the other goes
 * on to a trial rebuild and deletes its folder. Load and MatchInstalled also keep a process-wide
 * note of the release kind up to date.
 */
#include "install/delta/delta_release.h"

#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/archive/carried_archives.h"
#include "install/archive/payload_extraction.h"
#include "install/delta/installed_base.h"
#include "install/switch/folder_tree.h"

namespace install {

// The function-local static is one note for the whole process; each Load overwrites it, so the
// latest Load decides what it says.
ReleaseKindNote& RunReleaseKind() {
    static ReleaseKindNote note;
    return note;
}

DeltaManifestRead CDeltaRelease::Load(HMODULE module) {
    const DeltaManifestRead read = ReadDeltaManifest(module, manifest_);
    loaded_ = read == DeltaManifestRead::kRead;
    // A damaged manifest still counts as a delta here. The empty second member clears a base noted
    // by an earlier Load.
    RunReleaseKind() = {read != DeltaManifestRead::kAbsent, {}};
    if (read == DeltaManifestRead::kDamaged) fw::LogStep(L"delta manifest (FILE 520) damaged");
    if (loaded_)
        fw::LogStep(L"delta release %ls: %u files, %u bases", manifest_.release.c_str(),
                    static_cast<unsigned>(manifest_.files.size()),
                    static_cast<unsigned>(manifest_.bases.size()));
    return read;
}

DeltaFit CDeltaRelease::MatchInstalled(const std::wstring& engineRoot) {
    // The complete new set is looked for before the bases, so a machine that holds it gets
    // kCurrent without a base being searched; base_ and the noted base stay as they were.
    if (IsDeltaReleaseInstalled(manifest_, engineRoot)) {
        fw::LogStep(L"delta: release %ls is installed already", manifest_.release.c_str());
        return DeltaFit::kCurrent;
    }
    const int base = FindInstalledBase(manifest_, engineRoot);
    if (base == kNoInstalledBase) {
        fw::LogStep(L"delta: the installed databases are none of its bases");
        return DeltaFit::kNoBase;
    }
    // The cast relies on the return above: kNoInstalledBase is -1 and would become a huge index
    // into bases.
    base_ = static_cast<unsigned>(base);
    RunReleaseKind().base = manifest_.bases[base_].identity;
    return DeltaFit::kBase;
}

config::ResultCode CDeltaRelease::UnpackSteps(HMODULE module, const std::wstring& folder,
                                              IExtractCallback* progress) const {
    const uint32_t flags = DeltaPayloadFlags(manifest_);
    for (const CarriedArchive& archive : kDeltaArchives) {
        if (!(flags & archive.bit)) continue;
        HRESULT failure = S_OK;
        if (ExtractArchiveResource(folder, module, L"FILE", archive.id, progress, &failure) != 0) {
            fw::LogStep(L"delta archive FILE %u not unpacked (0x%08lX)", archive.id,
                        static_cast<unsigned long>(failure));
            return config::kResultExtractionFailed;
        }
    }
    return config::kResultOk;
}

config::ResultCode CDeltaRelease::Rebuild(const RebuildFolders& folders,
                                          std::vector<RebuiltFile>& rebuilt) const {
    return RebuildChangedFiles(manifest_, base_, folders, rebuilt);
}

DeltaFit FitOfRelease(HMODULE module, const std::wstring& engineRoot) {
    CDeltaRelease delta;
    return delta.Load(module) == DeltaManifestRead::kRead ? delta.MatchInstalled(engineRoot)
                                                          : DeltaFit::kBase;
}

config::ResultCode VerifyDeltaRelease(HMODULE module, const std::wstring& engineRoot,
                                      const std::wstring& scratch) {
    CDeltaRelease delta;
    if (delta.Load(module) != DeltaManifestRead::kRead) return config::kResultExtractionFailed;
    const DeltaFit fit = delta.MatchInstalled(engineRoot);
    if (fit == DeltaFit::kNoBase) return config::kResultNoDeltaBase;
    // Both early returns come before this function puts anything into scratch, so they skip the
    // deletion below.
    if (fit == DeltaFit::kCurrent) return config::kResultOk;
    const RebuildFolders folders = {engineRoot, scratch + L"\\steps", scratch + L"\\rebuilt"};
    // If the steps folder cannot be created, the code set here skips unpacking and rebuilding but
    // still reaches the deletion, which removes folders created part of the way.
    config::ResultCode code = CreateComplexDir(folders.steps)
                                  ? delta.UnpackSteps(module, folders.steps, nullptr)
                                  : config::kResultCannotPrepare;
    std::vector<RebuiltFile> rebuilt;
    if (code == config::kResultOk) code = delta.Rebuild(folders, rebuilt);
    // Nothing of the check stays behind; a write failure of the scratch folder says nothing of the release.
    DeleteFolderTree(scratch, true);
    return code == config::kResultNotPlaced ? config::kResultCannotPrepare : code;
}

}  // namespace install
