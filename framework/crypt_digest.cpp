#include "framework/crypt_digest.h"

#include "framework/unique_handle.h"

namespace fw {

std::wstring DigestHex(ALG_ID algorithm, DWORD providerType, const void* data, DWORD size) {
    UniqueCryptProv provider;
    UniqueCryptHash hash;
    BYTE digest[64];  // SHA-512's, the longest
    DWORD length = sizeof(digest);
    if (!::CryptAcquireContextW(provider.put(), nullptr, nullptr, providerType, CRYPT_VERIFYCONTEXT) ||
        !::CryptCreateHash(provider.get(), algorithm, 0, 0, hash.put()) ||
        !::CryptHashData(hash.get(), static_cast<const BYTE*>(data), size, 0) ||
        !::CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &length, 0))
        return {};
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    for (DWORD i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

}  // namespace fw
