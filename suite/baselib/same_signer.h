#pragma once
// The base library's notion of "signed by the suite's maker": an Authenticode signature that
// WinVerifyTrust accepts, made with the very certificate that signed this library.
#include <windows.h>

#include <string>

namespace suite {

// SHA-256 of the certificate that signed file, lower-case hex; "" when unsigned or unreadable.
std::wstring SignerThumbprintOf(const wchar_t* file);

// WinVerifyTrust's answer (0 = accepted).
LONG VerifyTrust(const wchar_t* file);

// Accepted by WinVerifyTrust and signed by the same certificate as ownModule.
bool IsSignedLike(const wchar_t* file, HMODULE ownModule, LONG* trustResult);

}  // namespace suite
