/*
 * Feeds data to a CryptoAPI hash and turns the result into hexadecimal text. A failure is
 * remembered: after the first one, Update passes on no more data and HexDigest returns an empty
 * string. Reading the value finishes the hash, so HexDigest must come after the last Update.
 */
#include "framework/crypt_digest.h"

#include <algorithm>

namespace fw {

CCryptDigest::CCryptDigest(ALG_ID algorithm, DWORD providerType) {
    failed_ = !::CryptAcquireContextW(provider_.put(), nullptr, nullptr, providerType, CRYPT_VERIFYCONTEXT) ||
              !::CryptCreateHash(provider_.get(), algorithm, 0, 0, hash_.put());
}

void CCryptDigest::Update(const void* data, size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    while (!failed_ && size) {
        // CryptHashData takes a DWORD length, so larger sizes go in pieces of at most 1 GiB: 2.5
        // GiB takes three calls.
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        failed_ = !::CryptHashData(hash_.get(), bytes, piece, 0);
        bytes += piece;
        size -= piece;
    }
}

std::wstring CCryptDigest::HexDigest() {
    BYTE digest[64];  // SHA-512's, the longest
    DWORD length = sizeof(digest);
    if (failed_ || !::CryptGetHashParam(hash_.get(), HP_HASHVAL, digest, &length, 0)) return {};
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    for (DWORD i = 0; i < length; ++i) {
        // The high half comes first: byte 0x3F gives "3f".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

std::wstring DigestHex(ALG_ID algorithm, DWORD providerType, const void* data, DWORD size) {
    CCryptDigest digest(algorithm, providerType);
    digest.Update(data, size);
    return digest.HexDigest();
}

}  // namespace fw
