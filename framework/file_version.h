#pragma once
// Reading a file's version resource. Generic: knows nothing of any product, so that the
// configuration layer and the system layer can both use it.
#include <windows.h>

#include <string>

namespace fw {

// A version resource of this many bytes or more counts as unreadable: callers rely on that
// bound (an oversized resource has no version at all).
constexpr DWORD kMaxVersionInfoBytes = 8192;

// The fixed file info of path. False when the file has no version resource or its version
// data is too large; info is then left untouched.
bool GetFixedFileInfo(const std::wstring& path, VS_FIXEDFILEINFO& info);

// The two halves of the fixed file version (dwFileVersionMS, dwFileVersionLS). False, with
// both left untouched, as for GetFixedFileInfo.
bool GetFileVersionPair(const std::wstring& path, DWORD& high, DWORD& low);

// "%d.%d.%d.%d": high and low word of high, then of low.
std::wstring FormatFileVersion(DWORD high, DWORD low);

// The formatted file version, or "" when it cannot be read.
std::wstring GetFileVersionString(const std::wstring& path);

// "ProductName" of the first language/code-page pair of "\VarFileInfo\Translation", cut to
// at most maxChars - 1 characters (the caller's buffer size); "" when there is none.
std::wstring GetProductName(const std::wstring& path, size_t maxChars = 128);

}  // namespace fw
