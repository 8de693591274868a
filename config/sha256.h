#pragma once
// SHA-256 through the system's AES provider (present since XP SP3), fed piece by piece: the
// thumbprint of a signer's certificate, the check of a file a delta release rebuilt.
#include <windows.h>

#include <wincrypt.h>

#include <cstddef>
#include <string>

#include "framework/unique_handle.h"

namespace config {

class CSha256 {
public:
    CSha256();

    void Update(const void* data, size_t size);
    // 64 lower-case digits; empty when the provider is missing or a call failed.
    std::wstring HexDigest();

private:
    struct ProviderRelease {
        void operator()(HCRYPTPROV provider) const { ::CryptReleaseContext(provider, 0); }
    };
    struct HashDestroy {
        void operator()(HCRYPTHASH hash) const { ::CryptDestroyHash(hash); }
    };
    // The hash is declared last: it goes before the provider it was made with.
    fw::UniqueHandle<fw::HandlePolicy<HCRYPTPROV, ProviderRelease>> provider_;
    fw::UniqueHandle<fw::HandlePolicy<HCRYPTHASH, HashDestroy>> hash_;
    bool failed_ = false;
};

}  // namespace config
