#pragma once
// The silent run's payload source: a module whose "FILE" resources hold the archives. It must
// pass the suite's signature check and is then loaded as resources only.
#include <string>

#include "framework/unique_handle.h"

namespace install {

// Checks path's signature and loads it as a resource module into module. lock keeps the
// file open without write sharing from the check until the caller has read the resources,
// so the file that was checked is the file that is read. Returns 0, kResultBadSignature
// (missing or not signed by the suite's maker) or kResultSourceNotLoadable.
int OpenPayloadSource(const std::wstring& path, fw::UniqueFile& lock, fw::UniqueModule& module);

}  // namespace install
