#pragma once
// Rebuilds a delta's new set from the base the machine holds: every file that changed since
// that base is made from the installed file and the delta's steps, checked, and written into
// the staging folder; files the delta keeps are not touched.
#include <cstdint>
#include <string>
#include <vector>

#include "config/result_codes.h"
#include "install/delta/delta_manifest.h"

namespace install {

struct RebuiltFile {
    std::wstring path;  // relative to the engine root
    uint64_t size = 0;
    uint32_t crc = 0;
};

// The folders one rebuild works with, none with a trailing "\".
struct RebuildFolders {
    std::wstring engineRoot;  // the installed files (the base)
    std::wstring steps;       // the delta archives unpacked: "FROM\PATH" per step item
    std::wstring output;      // where the rebuilt files go, at their paths (the staging "new")
};

// Applies every step from version base onwards. Each result is checked against the new set's
// size, CRC-32 and SHA-256 before it is written (and flushed); a patch applied to another file
// than its own fails zstd's own checksum or that check. 0 with rebuilt listing what was
// written; 117 (kResultExtractionFailed) when a step item is missing, a patch does not apply or
// a result fails its check; 124 (kResultNotPlaced) when a result cannot be written. After a
// failure, files already written stay in folders.output for the caller to remove.
config::ResultCode RebuildChangedFiles(const DeltaManifest& manifest, unsigned base,
                                       const RebuildFolders& folders, std::vector<RebuiltFile>& rebuilt);

}  // namespace install
