/*
 * Computes a SHA-256 digest through CryptoAPI with one lasting failure flag: once a step fails,
 * Update does nothing more and HexDigest returns an empty string.
 */
#include "config/sha256.h"

#include <algorithm>

namespace config {

CSha256::CSha256() {
    // The hash is created only if the provider was acquired.
    failed_ = !::CryptAcquireContextW(provider_.put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ||
              !::CryptCreateHash(provider_.get(), CALG_SHA_256, 0, 0, hash_.put());
}

void CSha256::Update(const void* data, size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    while (!failed_ && size) {
        // CryptHashData takes a 32-bit length, so 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        failed_ = !::CryptHashData(hash_.get(), bytes, piece, 0);
        bytes += piece;
        size -= piece;
    }
}

std::wstring CSha256::HexDigest() {
    BYTE digest[32];
    DWORD digestSize = sizeof(digest);
    // Reading the value finishes the hash; an Update after it fails.
    if (failed_ || !::CryptGetHashParam(hash_.get(), HP_HASHVAL, digest, &digestSize, 0) ||
        digestSize != sizeof(digest))
        return {};
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    for (BYTE b : digest) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace config
