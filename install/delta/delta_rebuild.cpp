/*
 * Rebuilds the files that differ between an installed base and the new release, writing them to an
 * output folder and leaving the installed ones untouched. RebuildChangedFiles picks the files with
 * steps from the base onward and gives each to its own CFileRebuild. That object starts from the
 * installed file, applies the steps in order and writes the result, which must match the
 * manifest's size, CRC and SHA-256. Data stays on disk until a patch needs it in memory. The step
 * items must already be unpacked in the steps folder.
 */
#include "install/delta/delta_rebuild.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "config/result_codes.h"
#include "framework/crypt_digest.h"
#include "framework/result_macros.h"
#include "framework/unique_handle.h"
#include "install/archive/crc32.h"
#include "install/delta/parallel_rebuild.h"
#include "install/delta/patch_decoder.h"
#include "install/switch/folder_tree.h"

namespace install {
namespace {

// 4 MiB for one read or write. It also keeps each request within a DWORD when the whole size is
// larger.
constexpr DWORD kIoPiece = 4u << 20;

fw::UniqueFile OpenForReading(const std::wstring& path) {
    // Other processes may read, rename or delete the file meanwhile, but not open it for writing.
    return fw::UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool ReadWholeFile(const std::wstring& path, uint64_t limit, std::vector<unsigned char>& bytes) {
    fw::UniqueFile file = OpenForReading(path);
    LARGE_INTEGER size = {};
    FW_RETURN_IF(!file || !::GetFileSizeEx(file.get(), &size), false, L"%ls cannot be read (error %lu)",
                 path.c_str(), ::GetLastError());
    // Checked before the resize, so an oversized file costs no memory.
    FW_RETURN_IF(static_cast<uint64_t>(size.QuadPart) > limit, false, L"%ls is larger than the patch cap",
                 path.c_str());
    try {
        bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        FW_RETURN_IF(true, false, L"no memory to read %ls", path.c_str());
    }
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, kIoPiece));
        // A read of zero bytes before the expected size means the file became shorter. Without
        // this test the loop would not end.
        if (!::ReadFile(file.get(), bytes.data() + done, piece, &read, nullptr) || read == 0) return false;
        done += read;
    }
    return true;
}

// One version of a file while its steps are applied: still on disk (the installed file or a
// whole step item), in memory (a patch's result), or absent.
struct Version {
    enum class Where { kDisk, kMemory, kAbsent } where = Where::kDisk;
    std::wstring path;
    std::vector<unsigned char> bytes;
    uint64_t size = 0;  // what the manifest says it must be
};

// Brings a version into memory as a patch's reference. Only its size is compared here: another
// reference of the same size fails zstd's frame checksum or, at the latest, the result's check.
bool LoadReference(Version& version) {
    // Only a version still on disk is read. The result of a preceding patch is in memory already
    // and is used as it is.
    if (version.where == Version::Where::kDisk) {
        if (!ReadWholeFile(version.path, kPatchCapBytes, version.bytes)) return false;
        version.where = Version::Where::kMemory;
    }
    FW_RETURN_IF(version.where != Version::Where::kMemory, false, L"a patch has no file to apply to");
    FW_RETURN_IF(version.bytes.size() != version.size, false,
                 L"a patch's reference is not the file it was made from");
    return true;
}

// The rebuild of one file, for a single Run: current_ starts as the installed file and is replaced
// step by step. File and folders are held by reference and must outlive it.
class CFileRebuild {
public:
    CFileRebuild(const DeltaFile& file, const RebuildFolders& folders) : file_(file), folders_(folders) {}

    // The installed file's version as the base needs it (or as the chain starts without it).
    int Run(unsigned base, const DeltaManifest& manifest) {
        current_.path = folders_.engineRoot + L"\\" + file_.path;
        // If the base has no requirement for this path, size stays 0. A first patch is then
        // refused unless the file on disk is empty; a chain that begins with a whole file does not
        // need it.
        for (const BaseRequirement& need : manifest.bases[base].needs) {
            if (need.path != file_.path) continue;
            current_.size = need.size;
        }
        // Steps before the base are already part of the installed file. With base 1 and steps 0, 1
        // and 2, only 1 and 2 are applied. A missing number means that the file did not change
        // there, and current_ carries over.
        for (const DeltaStep& step : file_.steps)
            if (step.from >= base && !Apply(step)) return config::kResultExtractionFailed;
        FW_RETURN_IF(current_.where == Version::Where::kAbsent, config::kResultExtractionFailed,
                     L"%ls: the delta's steps leave no file", file_.path.c_str());
        return Write();
    }

private:
    // Step 1 of "a\b.dat" is found at "1\a\b.dat" below the steps folder, so versions of one file
    // do not collide.
    std::wstring ItemPath(const DeltaStep& step) const {
        return folders_.steps + L"\\" + std::to_wstring(step.from) + L"\\" + file_.path;
    }

    bool Apply(const DeltaStep& step) {
        Version next;
        next.size = step.size;
        // Not the end of the chain: a later whole step can bring the file back. A patch directly
        // after it fails in LoadReference.
        if (step.kind == DeltaStepKind::kNone) {
            next.where = Version::Where::kAbsent;
        } else if (step.kind == DeltaStepKind::kWhole) {
            // Only the path is noted. The item is read when a patch needs it as its reference, or
            // copied in pieces if it is the last version.
            next.path = ItemPath(step);
        } else {
            std::vector<unsigned char> patch;
            if (!LoadReference(current_) || !ReadWholeFile(ItemPath(step), kPatchCapBytes, patch))
                return false;
            FW_RETURN_IF(!ApplyPatch(current_.bytes.data(), current_.bytes.size(), patch.data(), patch.size(),
                                     step.size, next.bytes),
                         false, L"%ls: step %u does not apply", file_.path.c_str(), step.from);
            next.where = Version::Where::kMemory;
        }
        // Until here the reference and the patch's result are both in memory; the move frees the
        // older one. This is why the caller reckons with two versions for each file.
        current_ = std::move(next);
        return true;
    }

    // Writes the result into the output folder, hashing what it writes; a result that is not
    // the new set's file is removed again.
    int Write() {
        const std::wstring target = folders_.output + L"\\" + file_.path;
        FW_RETURN_IF(!CreateComplexDir(FolderOf(target)), config::kResultNotPlaced, L"%ls cannot be made",
                     FolderOf(target).c_str());
        fw::UniqueFile out(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        FW_RETURN_IF(!out, config::kResultNotPlaced, L"%ls cannot be created (error %lu)", target.c_str(),
                     ::GetLastError());
        // A result in memory is checked before anything is written. One on disk is checked while
        // it is copied, so a bad one has been written by then and is deleted below.
        const int written =
            current_.where == Version::Where::kMemory ? WriteFromMemory(out.get()) : CopyFromDisk(out.get());
        // Success is reported only after the data has been handed to the disk, so a write error
        // that shows up late still counts as a failure.
        if (written == 0 && !::FlushFileBuffers(out.get())) {
            fw::LogStep(L"%ls cannot be flushed (error %lu)", target.c_str(), ::GetLastError());
            // The handle must be closed first: it was opened without sharing, and DeleteFileW
            // would fail while it is open.
            out.reset();
            ::DeleteFileW(target.c_str());
            return config::kResultNotPlaced;
        }
        if (written != 0) {
            out.reset();
            ::DeleteFileW(target.c_str());
        }
        return written;
    }

    int WriteFromMemory(HANDLE out) {
        if (!Matches(current_.bytes.size(), Crc32Update(0, current_.bytes.data(), current_.bytes.size()),
                     current_.bytes.data(), current_.bytes.size()))
            return config::kResultExtractionFailed;
        return WriteAll(out, current_.bytes.data(), current_.bytes.size()) ? 0 : config::kResultNotPlaced;
    }

    int CopyFromDisk(HANDLE out) {
        fw::UniqueFile in = OpenForReading(current_.path);
        FW_RETURN_IF(!in, config::kResultExtractionFailed, L"%ls cannot be read (error %lu)",
                     current_.path.c_str(), ::GetLastError());
        // Copying in pieces keeps memory at 4 MiB whatever the file's size.
        std::vector<unsigned char> buffer(kIoPiece);
        fw::CCryptDigest sha(CALG_SHA_256, PROV_RSA_AES);
        uint64_t size = 0;
        uint32_t crc = 0;
        for (;;) {
            DWORD read = 0;
            if (!::ReadFile(in.get(), buffer.data(), kIoPiece, &read, nullptr))
                return config::kResultExtractionFailed;
            if (read == 0) break;
            if (!WriteAll(out, buffer.data(), read)) return config::kResultNotPlaced;
            size += read;
            // Size, CRC and digest are taken from the very buffer that was written, so the check
            // covers the bytes in the output and the source is read only once.
            crc = Crc32Update(crc, buffer.data(), read);
            sha.Update(buffer.data(), read);
        }
        return CheckAgainstSet(size, crc, sha.HexDigest()) ? 0 : config::kResultExtractionFailed;
    }

    bool Matches(uint64_t size, uint32_t crc, const unsigned char* data, size_t length) {
        fw::CCryptDigest sha(CALG_SHA_256, PROV_RSA_AES);
        sha.Update(data, length);
        return CheckAgainstSet(size, crc, sha.HexDigest());
    }

    // All three values must agree. This is the check that a wrong but equally long reference
    // cannot get past.
    bool CheckAgainstSet(uint64_t size, uint32_t crc, const std::wstring& sha256) {
        FW_RETURN_IF(size != file_.size || crc != file_.crc || sha256 != file_.sha256, false,
                     L"%ls rebuilt is not the release's file (%llu bytes, CRC %08X)", file_.path.c_str(),
                     static_cast<unsigned long long>(size), crc);
        return true;
    }

    static bool WriteAll(HANDLE out, const unsigned char* data, size_t size) {
        while (size) {
            DWORD written = 0;
            const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, kIoPiece));
            // A short write counts as a failure and is not continued. For size 0 the loop does not
            // run and the result is true.
            if (!::WriteFile(out, data, piece, &written, nullptr) || written != piece) return false;
            data += piece;
            size -= piece;
        }
        return true;
    }

    const DeltaFile& file_;
    const RebuildFolders& folders_;
    Version current_;
};

// With steps 0 and 1 only, base 2 gives false: the installed file is already the new one and is
// left out of the rebuild.
bool ChangesFrom(const DeltaFile& file, unsigned base) {
    for (const DeltaStep& step : file.steps)
        if (step.from >= base) return true;
    return false;
}

}  // namespace

config::ResultCode RebuildChangedFiles(const DeltaManifest& manifest, unsigned base,
                                       const RebuildFolders& folders, std::vector<RebuiltFile>& rebuilt) {
    // Filled only when every file has succeeded, so after a failure the caller finds an empty
    // list.
    rebuilt.clear();
    FW_RETURN_IF(base >= manifest.bases.size(), config::kResultExtractionFailed, L"no base %u in the delta",
                 base);
    // Points into manifest.files, which stays unchanged for the whole call. changed and bytes grow
    // together, because index i must mean the same file in both.
    std::vector<const DeltaFile*> changed;
    std::vector<uint64_t> bytes;  // in memory while one is rebuilt: its versions, at most two at once
    for (const DeltaFile& file : manifest.files) {
        if (!ChangesFrom(file, base)) continue;
        changed.push_back(&file);
        // Steps before the base count too, though they will not be applied. A file of 30 MB with
        // step results of 40 and 30 MB is entered as 80 MB.
        uint64_t largest = file.size;
        for (const DeltaStep& step : file.steps) largest = std::max(largest, step.size);
        bytes.push_back(2 * largest);
    }
    std::vector<int> codes;
    // Each call makes its own CFileRebuild, so the works share only the constant manifest and
    // folders and write to different targets, paths being unique in the manifest.
    const int code = RunRebuilds(
        bytes, RebuildThreads(),
        [&](size_t i) { return CFileRebuild(*changed[i], folders).Run(base, manifest); }, codes);
    if (code != 0) return static_cast<config::ResultCode>(code);  // the runner carries any work's code
    for (const DeltaFile* file : changed) rebuilt.push_back({file->path, file->size, file->crc});
    fw::LogStep(L"rebuilt %u files from base %ls", static_cast<unsigned>(rebuilt.size()),
                manifest.bases[base].identity.c_str());
    return config::kResultOk;
}

}  // namespace install
