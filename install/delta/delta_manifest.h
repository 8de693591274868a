#pragma once
// The manifest a delta release carries in resource FILE 520: which releases it was made from,
// what each of them must have installed for the delta to apply, and for every file of the new
// set its checks and the chain of steps that leads to it from each base.
//
// UTF-8 text, one record a line, fields separated by tabs, the path always last:
//   vdb-delta  1
//   release    IDENTITY                       the new release (newest database time)
//   base       IDENTITY  [SHA256]             one per base, oldest first; its index is its order
//                                             (SHA-256 of the base's file, for people)
//   need       BASE  SIZE  CRC  PATH          a file the chain reads or keeps from that base
//   file       RESOURCE  SIZE  CRC  SHA256  PATH   a file of the new set, its steps in RESOURCE
//   step       FROM  KIND  SIZE  CRC  PATH    version FROM to FROM+1 of PATH (bases, then the
//                                             new set); KIND patch, whole or none; the result's
//                                             size and CRC. No step: the file did not change.
// CRCs are 8 hexadecimal digits, SHA-256 64. A step's item in its archive is "FROM\PATH".
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace install {

enum class DeltaStepKind {
    kPatch,  // a zstd patch against the file's previous version
    kWhole,  // the file itself
    kNone,   // the version has no such file
};

struct DeltaStep {
    unsigned from = 0;
    DeltaStepKind kind = DeltaStepKind::kWhole;
    uint64_t size = 0;  // of the result
    uint32_t crc = 0;
};

struct DeltaFile {
    std::wstring path;  // relative to the engine root, "\" separated
    UINT archiveId = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    std::wstring sha256;           // 64 lower-case digits
    std::vector<DeltaStep> steps;  // ascending from
};

struct BaseRequirement {
    std::wstring path;
    uint64_t size = 0;
    uint32_t crc = 0;
};

struct DeltaBase {
    std::wstring identity;
    std::vector<BaseRequirement> needs;
};

struct DeltaManifest {
    std::wstring release;
    std::vector<DeltaBase> bases;  // oldest first
    std::vector<DeltaFile> files;

    // The versions are the bases, then the new set.
    unsigned NewVersion() const { return static_cast<unsigned>(bases.size()); }
};

// Parses the text; false (manifest unspecified) when a line is malformed, a path could leave
// the engine root, a step or need names a base that is not there, or there is no base.
bool ParseDeltaManifest(const char* text, size_t size, DeltaManifest& manifest);

enum class DeltaManifestRead { kAbsent, kRead, kDamaged };

// Resource FILE 520 of module (null: the program itself). kAbsent: a full release.
DeltaManifestRead ReadDeltaManifest(HMODULE module, DeltaManifest& manifest);

// The archives a delta's files travel in, as the payload flags name the engines.
uint32_t DeltaPayloadFlags(const DeltaManifest& manifest);

}  // namespace install
