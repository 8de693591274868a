#pragma once
// What a release carries about its databases, read from the "FILE" resources of the module
// that holds them: which engines' archives are there (payload flags), their database times,
// the release's own report setting and its identity. For an interactive run the release is
// the program itself; a silent run and /verify read the file named by /src.
#include <windows.h>

#include <cstdint>
#include <string>

namespace config {

enum PayloadFlag : uint32_t {
    kPayloadFirstEngine = 1u << 0,   // FILE 511 is larger than 1 MiB (a delta: FILE 521 is there)
    kPayloadSecondEngine = 1u << 1,  // FILE 513 is larger than 1 MiB (a delta: FILE 523 is there)
};

struct ReleaseValues {
    uint32_t payloadFlags = 0;             // PayloadFlag bits: FILE 511 / 513 larger than 1 MiB
    std::wstring firstEngineTime = L"0";   // "bd" of FILE 506's "UpdateTime"
    std::wstring secondEngineTime = L"0";  // "avira" of the same section
    bool noReport = false;                 // "no_report" of FILE 502's "default" not 0
    bool delta = false;                    // FILE 520: a delta release (install/delta/delta_manifest.h)
    // The newest database time of FILE 506, or the image's time stamp when it has none: the
    // number scripts/pack writes to the manifest, --inspect and the version resource.
    unsigned long identity = 0;
};

// The values of module's resources (null: the program itself). A missing resource leaves
// the default; nothing here fails.
ReleaseValues ReadReleaseValues(HMODULE module);

// A database time as a number: the decimal text's value, 0 when the text is not a plain
// decimal number of at most 4294967295.
unsigned long DatabaseTimeValue(const std::wstring& time);

// The release identity: the larger of the two times, else fallback (the image's time stamp).
unsigned long ReleaseIdentity(const std::wstring& firstEngineTime, const std::wstring& secondEngineTime,
                              unsigned long fallback);

}  // namespace config
