#pragma once
// The engine archives this program carries: the payload-flag bit that says an archive is there,
// and its "FILE" resource, in the order they are unpacked.
#include <windows.h>

#include <cstdint>

#include "config/installer_config.h"
#include "resources/resource_ids.h"

namespace install {

struct CarriedArchive {
    uint32_t bit;
    UINT id;
};

inline constexpr CarriedArchive kCarriedArchives[] = {
    {config::kPayloadFirstEngine, IDR_BD_ARCHIVE},
    {config::kPayloadSecondEngine, IDR_AVIRA_ARCHIVE},
};

// The same engines' archives of a delta release: patches and whole files, not the set itself.
inline constexpr CarriedArchive kDeltaArchives[] = {
    {config::kPayloadFirstEngine, IDR_BD_DELTA},
    {config::kPayloadSecondEngine, IDR_AVIRA_DELTA},
};

}  // namespace install
