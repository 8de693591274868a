#pragma once
// Digests through the system's CryptoAPI, for names, fingerprints and file checks.
#include <windows.h>
// Needs windows.h first.
#include <wincrypt.h>

#include <cstddef>
#include <string>

#include "framework/unique_handle.h"

namespace fw {

// A digest by algorithm (CALG_MD5, CALG_SHA_256, ...) from a verify-only provider of
// providerType (PROV_RSA_FULL, PROV_RSA_AES, ...), fed piece by piece.
class CCryptDigest {
public:
    CCryptDigest(ALG_ID algorithm, DWORD providerType);

    void Update(const void* data, size_t size);
    // Lower-case hexadecimal; empty when the provider, the algorithm or a call failed.
    std::wstring HexDigest();

private:
    // The hash is declared last: it goes before the provider it was made with.
    UniqueCryptProv provider_;
    UniqueCryptHash hash_;
    bool failed_ = false;
};

// The digest of data in one piece, as CCryptDigest gives it.
std::wstring DigestHex(ALG_ID algorithm, DWORD providerType, const void* data, DWORD size);

}  // namespace fw
