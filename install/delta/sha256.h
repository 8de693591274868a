#pragma once
// SHA-256 through the system's AES provider (present since XP SP3), fed piece by piece.
#include <windows.h>

#include <wincrypt.h>

#include <cstddef>
#include <string>

namespace install {

class CSha256 {
public:
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Update(const void* data, size_t size);
    // 64 lower-case digits; empty when the provider is missing or a call failed.
    std::wstring HexDigest();

private:
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
    bool failed_ = false;
};

}  // namespace install
