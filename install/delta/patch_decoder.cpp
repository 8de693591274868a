/*
 * Turns a reference file and a zstd patch into the new file, in memory. Sizes are checked against
 * the cap and the frame header before the result buffer is allocated, then the reference is
 * attached as prefix and the frame decoded in one call. A false return can leave the result buffer
 * already resized or partly filled.
 */
#include "install/delta/patch_decoder.h"

#include <zstd.h>

#include <memory>
#include <new>

#include "framework/result_macros.h"

namespace install {
namespace {

// 2^27: the window zstd --patch-from chooses for a file of the cap's size (it covers the prefix).
constexpr int kWindowLogMax = 27;

struct DCtxFree {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

}  // namespace

bool ApplyPatch(const unsigned char* reference, size_t referenceSize, const unsigned char* patch,
                size_t patchSize, uint64_t expectedSize, std::vector<unsigned char>& result) {
    // Comes first because the size_t cast below relies on it: in a 32-bit process a larger 64-bit
    // size could be cut short.
    FW_RETURN_IF(referenceSize > kPatchCapBytes || expectedSize > kPatchCapBytes, false,
                 L"patch refused: %llu or %llu bytes exceed the decoder's cap",
                 static_cast<unsigned long long>(referenceSize),
                 static_cast<unsigned long long>(expectedSize));
    // For an unknown size or a broken header zstd returns values near the top of the 64-bit range,
    // which cannot equal a size within the cap, so the next check covers them too.
    const unsigned long long framed = ZSTD_getFrameContentSize(patch, patchSize);
    FW_RETURN_IF(framed != expectedSize, false, L"patch frame decodes to %llu bytes, not %llu", framed,
                 static_cast<unsigned long long>(expectedSize));
    std::unique_ptr<ZSTD_DCtx, DCtxFree> context(ZSTD_createDCtx());
    FW_RETURN_IF(!context, false, L"no memory for the patch decoder");
    // zstd keeps a pointer to the prefix rather than a copy, so reference must stay unchanged
    // until decoding ends. The prefix serves just the next frame, which fits a context made anew
    // for each patch.
    if (ZSTD_isError(ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, kWindowLogMax)) ||
        ZSTD_isError(ZSTD_DCtx_refPrefix(context.get(), reference, referenceSize)))
        return false;
    try {
        result.assign(static_cast<size_t>(expectedSize), 0);
    } catch (const std::bad_alloc&) {
        FW_RETURN_IF(true, false, L"no memory for a patched file of %llu bytes",
                     static_cast<unsigned long long>(expectedSize));
    }
    const size_t decoded = ZSTD_decompressDCtx(context.get(), result.data(), result.size(), patch, patchSize);
    FW_RETURN_IF(ZSTD_isError(decoded), false, L"patch does not apply: %hs", ZSTD_getErrorName(decoded));
    FW_RETURN_IF(decoded != expectedSize, false, L"patch gave %u bytes, not %llu",
                 static_cast<unsigned>(decoded), static_cast<unsigned long long>(expectedSize));
    return true;
}

}  // namespace install
