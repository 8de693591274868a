/*
 * Decides whether a file was signed with one of a given set of certificates. VerifyMakerSignature
 * asks WinVerifyTrust first and goes on to the signer only when that succeeds: SignerThumbprint
 * takes the certificate out of the signature embedded in the file and hashes it, and the result is
 * looked up in the pins. ParseMakerPins and CSha256 both produce 64 lower-case digits, so plain
 * string equality is enough. Failures come back as a verdict or an empty string.
 */
#include "config/maker_signature.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cwctype>

#include "config/ini_document.h"
#include "config/sha256.h"
#include "framework/unique_handle.h"
#include "resources/resource_ids.h"

namespace config {
namespace {

constexpr size_t kThumbprintDigits = 64;

struct CertStoreClose {
    // Flag 0 lets the store close while a certificate context taken from it is still held; that
    // context's memory stays valid until it is freed.
    void operator()(HCERTSTORE store) const { ::CertCloseStore(store, 0); }
};
struct CryptMsgClose {
    void operator()(HCRYPTMSG message) const { ::CryptMsgClose(message); }
};
struct CertContextFree {
    void operator()(PCCERT_CONTEXT context) const { ::CertFreeCertificateContext(context); }
};
using UniqueCertStore = fw::UniqueHandle<fw::HandlePolicy<HCERTSTORE, CertStoreClose>>;
using UniqueCryptMsg = fw::UniqueHandle<fw::HandlePolicy<HCRYPTMSG, CryptMsgClose>>;
using UniqueCertContext = fw::UniqueHandle<fw::HandlePolicy<PCCERT_CONTEXT, CertContextFree>>;

// WinVerifyTrust's answer for the file: 0 accepted, else the trust error.
LONG WinVerifyTrustOf(const std::wstring& file, HANDLE open) {
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    // With a null handle WinVerifyTrust opens the path itself.
    fileInfo.hFile = open;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;  // an offline installer never fetches revocation lists
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window says that no interactive user is there to be asked.
    const LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call leaves provider state behind in data, which only a close call with the same
    // structure frees. The answer was saved before, so this call's own result is ignored.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

}  // namespace

std::vector<std::wstring> ParseMakerPins(const std::wstring& pinText) {
    std::vector<std::wstring> pins;
    std::wstring current;
    auto flush = [&] {
        // An item of 63 or 65 digits is dropped here, and so is the empty item that a doubled
        // separator leaves.
        if (current.size() == kThumbprintDigits) pins.push_back(current);
        current.clear();
    };
    bool malformed = false;
    // The added separator ends the last item; without it, a text with no trailing ";" would lose
    // its last pin.
    for (wchar_t c : pinText + L";") {
        if (c == L';' || c == L',') {
            if (!malformed) flush();
            current.clear();
            malformed = false;
        } else if (iswxdigit(c)) {
            current += static_cast<wchar_t>(towlower(c));
        } else if (c != L' ' && c != L'\t' && c != L':') {
            // Blanks and colons are skipped, so "AB:CD" collects "abcd". Another stray character
            // spoils the item up to the next separator; merely skipping it could turn a mistyped
            // pin into 64 accepted digits.
            malformed = true;
        }
    }
    return pins;
}

std::vector<std::wstring> MakerPinsOfProgram() {
    CIniDocument texts;
    texts.LoadIniResource(IDR_TEXTS, ::GetModuleHandleW(nullptr));
    return ParseMakerPins(texts.GetValue(L"default", kMakerPinKey, L""));
}

std::wstring SignerThumbprint(const std::wstring& file) {
    UniqueCertStore store;
    UniqueCryptMsg message;
    DWORD encoding = 0, contentType = 0, formatType = 0;
    // Only a signature embedded in the file is asked for, so a file signed through a catalog alone
    // gives an empty result.
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType, &formatType,
                            store.put(), message.put(), nullptr))
        return {};
    DWORD size = 0;
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) || size == 0) return {};
    // The buffer holds the structure and also the issuer and serial number bytes it points to, so
    // it must outlive signer and wanted.
    std::vector<BYTE> signerBytes(size);
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, signerBytes.data(), &size)) return {};
    const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(signerBytes.data());

    // Issuer and serial number together identify the certificate; CERT_FIND_SUBJECT_CERT compares
    // just these two fields. Index 0 above means that the first signer counts.
    CERT_INFO wanted = {};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    UniqueCertContext certificate(::CertFindCertificateInStore(
        store.get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
    if (!certificate) return {};
    CSha256 sha;
    // The hash covers the whole encoded certificate, which is what a SHA-256 thumbprint is.
    sha.Update(certificate.get()->pbCertEncoded, certificate.get()->cbCertEncoded);
    return sha.HexDigest();
}

SignatureVerdict VerifyMakerSignature(const std::wstring& file, const std::vector<std::wstring>& pins,
                                      HANDLE open) {
    const LONG trust = WinVerifyTrustOf(file, open);
    if (trust == TRUST_E_NOSIGNATURE || trust == TRUST_E_SUBJECT_FORM_UNKNOWN ||
        trust == TRUST_E_PROVIDER_UNKNOWN)
        return SignatureVerdict::kNoSignature;
    if (trust != ERROR_SUCCESS) return SignatureVerdict::kInvalid;
    // This opens the file again by its path, not through open, so both steps see the same content
    // only while the caller keeps the file from being replaced.
    const std::wstring thumbprint = SignerThumbprint(file);
    if (thumbprint.empty()) return SignatureVerdict::kUnreadable;
    for (const std::wstring& pin : pins)
        if (pin == thumbprint) return SignatureVerdict::kTrusted;
    // An empty pin list ends here too: with no pins, no signer is accepted.
    return SignatureVerdict::kUnpinnedSigner;
}

const wchar_t* VerdictName(SignatureVerdict verdict) {
    switch (verdict) {
        case SignatureVerdict::kTrusted:
            return L"trusted";
        case SignatureVerdict::kNoSignature:
            return L"no signature";
        case SignatureVerdict::kInvalid:
            return L"invalid signature";
        case SignatureVerdict::kUnpinnedSigner:
            return L"signer not pinned";
        // Covers kUnreadable and keeps the result from ever being null.
        default:
            return L"unreadable";
    }
}

}  // namespace config
