#pragma once
// The digest text that the suite's components share for the machine identifier: MD5 with its
// finalisation applied twice to the same context. It differs from a plain MD5 on purpose of
// nobody's, but identifiers stored by other components only check out with this exact form.
#include <cstdint>
#include <string>

namespace config {

class CMidDigest {
public:
    CMidDigest();
    void Update(const uint8_t* data, size_t length);
    // Pads through Update (so the padding counts towards the length), then processes the last
    // block with the bit count taken before the padding; the length bytes are not counted.
    void Finalize();
    // The 16 state bytes as 32 lower-case hexadecimal digits.
    std::string StateHex() const;

private:
    void Transform(const uint8_t block[64]);

    uint32_t state_[4];
    uint64_t bitCount_ = 0;
    uint8_t buffer_[64] = {};
};

// 32 lower-case hex digits of text as the suite computes it: the text is first cut to what a
// 260-byte buffer holds (259 bytes), then finalised twice.
std::string MidDigestText(const std::string& text);

}  // namespace config
