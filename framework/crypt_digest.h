#pragma once
// Digests through the system's CryptoAPI, for names and fingerprints.
#include <windows.h>
// Needs windows.h first.
#include <wincrypt.h>

#include <string>

namespace fw {

// The digest of data by algorithm (CALG_MD5, CALG_SHA_256, ...) from a verify-only provider
// of providerType (PROV_RSA_FULL, PROV_RSA_AES, ...), in lower-case hexadecimal; empty when
// the provider or the algorithm is not available.
std::wstring DigestHex(ALG_ID algorithm, DWORD providerType, const void* data, DWORD size);

}  // namespace fw
