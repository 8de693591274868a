/*
 * Decides whether a file has a valid Authenticode signature made with the same certificate as a
 * given module's. IsSignedLike first lets Windows verify the file, then compares the SHA-256
 * thumbprints of both signer certificates. SignerThumbprintOf only reads the embedded signature
 * and does not check it against the file's content, so a matching thumbprint counts only after
 * VerifyTrust has succeeded.
 */
#include "same_signer.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

namespace suite {

// Empty when the file has no readable embedded signature or a later step fails; callers must not
// take empty for a signer.
std::wstring SignerThumbprintOf(const wchar_t* file) {
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    DWORD encoding = 0, content = 0, format = 0;
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, file, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, &store, &message,
                            nullptr))
        return {};
    std::wstring hex;
    DWORD size = 0;
    // The first call only asks for the size. The issuer and serial number point into bytes, which
    // must therefore live until the search is done.
    if (::CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) && size) {
        std::vector<BYTE> bytes(size);
        if (::CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, bytes.data(), &size)) {
            const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(bytes.data());
            CERT_INFO wanted = {};
            wanted.Issuer = signer->Issuer;
            wanted.SerialNumber = signer->SerialNumber;
            PCCERT_CONTEXT cert = ::CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                                               0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
            HCRYPTPROV provider = 0;
            HCRYPTHASH hash = 0;
            BYTE digest[32];
            DWORD digestSize = sizeof(digest);
            if (cert &&
                ::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
                ::CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
                ::CryptHashData(hash, cert->pbCertEncoded, cert->cbCertEncoded, 0) &&
                ::CryptGetHashParam(hash, HP_HASHVAL, digest, &digestSize, 0)) {
                static const wchar_t kDigits[] = L"0123456789abcdef";
                // High half first: 0xA7 adds "a7", so 32 bytes give 64 lowercase digits.
                for (BYTE b : digest) {
                    hex += kDigits[b >> 4];
                    hex += kDigits[b & 15];
                }
            }
            // Also reached when the chain above stopped midway, hence the tests; the hash goes
            // before its provider.
            if (hash) ::CryptDestroyHash(hash);
            if (provider) ::CryptReleaseContext(provider, 0);
            if (cert) ::CertFreeCertificateContext(cert);
        }
    }
    ::CryptMsgClose(message);
    ::CertCloseStore(store, 0);
    return hex;
}

LONG VerifyTrust(const wchar_t* file) {
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // Frees the state the verify call left in data, so it must be the same structure.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

bool IsSignedLike(const wchar_t* file, HMODULE ownModule, LONG* trustResult) {
    const LONG trust = VerifyTrust(file);
    if (trustResult) *trustResult = trust;
    if (trust != 0) return false;
    wchar_t own[MAX_PATH] = {};
    ::GetModuleFileNameW(ownModule, own, MAX_PATH);
    const std::wstring ownSigner = SignerThumbprintOf(own);
    // Without the empty test, two unreadable signatures would compare equal.
    return !ownSigner.empty() && ownSigner == SignerThumbprintOf(file);
}

}  // namespace suite
