#pragma once
// Applies one zstd patch: a frame made with the file's previous version as its raw-content
// prefix (zstd --patch-from), decoded in one call into a buffer of the size the manifest names.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace install {

// The largest file, before or after a patch, that the installer patches. Both versions are in
// memory while it decodes, and a 32-bit process affords twice this beside everything else; the
// packer carries larger files whole. The decoder accepts frame windows up to twice the cap.
constexpr uint64_t kPatchCapBytes = 64ull << 20;

// Decodes patch against reference into result (resized to expectedSize). False, result
// unspecified, when either side exceeds the cap, the frame does not say it decodes to
// expectedSize, the patch is damaged (zstd checks its own frame checksum) or memory runs out.
bool ApplyPatch(const unsigned char* reference, size_t referenceSize, const unsigned char* patch,
                size_t patchSize, uint64_t expectedSize, std::vector<unsigned char>& result);

}  // namespace install
