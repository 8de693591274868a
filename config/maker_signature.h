#pragma once
// The installer's own test that a file comes from the suite's maker, used before the suite's
// base library is loaded: the file carries an Authenticode signature that WinVerifyTrust
// accepts, and the certificate that signed it is one of the maker's certificates, pinned by
// SHA-256 thumbprint. WinVerifyTrust alone is not enough: it accepts a file signed with any
// self-signed certificate on some systems, so the pin is what keeps a stranger's file out.
#include <windows.h>

#include <string>
#include <vector>

namespace config {

// Key of section "default" of the texts resource (FILE 502) holding the pinned thumbprints:
// 64 hexadecimal digits each, separated by ";" or ",", case and blanks ignored.
constexpr wchar_t kMakerPinKey[] = L"maker_cert_sha256";

enum class SignatureVerdict {
    kTrusted,         // valid signature by a pinned certificate
    kNoSignature,     // no Authenticode signature at all
    kInvalid,         // WinVerifyTrust refused it (tampered, bad digest, ...)
    kUnpinnedSigner,  // valid signature, but not by one of the pinned certificates
    kUnreadable,      // the file cannot be opened or its signer not read
};

// The pinned thumbprints of a pin text, normalised to 64 lower-case digits; malformed items
// are dropped.
std::vector<std::wstring> ParseMakerPins(const std::wstring& pinText);

// The pins of the program's own texts resource (read directly: the check runs before the
// configuration is loaded).
std::vector<std::wstring> MakerPinsOfProgram();

// The SHA-256 thumbprint (64 lower-case digits) of the certificate that signed file; empty
// when it has no readable embedded signature.
std::wstring SignerThumbprint(const std::wstring& file);

// Checks file against pins. file is the path; when open is given it must be a handle to the
// same file (so the caller can hold it against replacement until it loads the file).
SignatureVerdict VerifyMakerSignature(const std::wstring& file, const std::vector<std::wstring>& pins,
                                      HANDLE open = nullptr);

const wchar_t* VerdictName(SignatureVerdict verdict);

}  // namespace config
