/*
 * Reads version numbers and the product name from a file's version resource. Each reader first
 * loads the whole version block into a buffer of its own through one shared step, which checks the
 * size of the stored resource, and then queries that block with VerQueryValueW. The pointers such
 * a query returns lead into the buffer, so results are copied out before it goes. Any failure on
 * the way ends as false or an empty string.
 */
#include "framework/file_version.h"

#include <cwchar>
#include <vector>

#include "framework/unique_handle.h"

namespace fw {
namespace {

// The size of path's version resource as the module stores it; 0 when there is none.
DWORD VersionResourceBytes(const std::wstring& path) {
    // Mapped as data only, so none of the module's code runs and its imports are not loaded.
    const UniqueModule module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return 0;
    HRSRC info = ::FindResourceW(module.get(), MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    return info ? ::SizeofResource(module.get(), info) : 0;
}

bool ReadVersionData(const std::wstring& path, std::vector<BYTE>& data) {
    // The limit is on the resource itself: the buffer the system asks for below is about
    // twice as large, since it leaves room for a converted copy.
    const DWORD resourceBytes = VersionResourceBytes(path);
    // A resource of 8191 bytes is still read, one of 8192 is not.
    if (resourceBytes == 0 || resourceBytes >= kMaxVersionInfoBytes) return false;
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return false;
    data.assign(size, 0);
    return ::GetFileVersionInfoW(path.c_str(), 0, size, data.data()) != FALSE;
}

}  // namespace

bool GetFixedFileInfo(const std::wstring& path, VS_FIXEDFILEINFO& info) {
    std::vector<BYTE> data;
    if (!ReadVersionData(path, data)) return false;
    void* fixed = nullptr;
    UINT length = 0;
    // The root block "\" holds the fixed info; a shorter value is refused, as the copy below reads
    // the full structure.
    if (!::VerQueryValueW(data.data(), L"\\", &fixed, &length) || !fixed || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return true;
}

bool GetFileVersionPair(const std::wstring& path, DWORD& high, DWORD& low) {
    VS_FIXEDFILEINFO info;
    if (!GetFixedFileInfo(path, info)) return false;
    high = info.dwFileVersionMS;
    low = info.dwFileVersionLS;
    return true;
}

std::wstring FormatFileVersion(DWORD high, DWORD low) {
    wchar_t text[64];
    // high 0x00060001 and low 0x1DB10000 give "6.1.7601.0". Four words of at most five digits and
    // three dots make 23 characters, well within the buffer.
    _snwprintf(text, 64, L"%d.%d.%d.%d", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
    text[63] = L'\0';
    return text;
}

std::wstring GetFileVersionString(const std::wstring& path) {
    DWORD high = 0, low = 0;
    return GetFileVersionPair(path, high, low) ? FormatFileVersion(high, low) : std::wstring();
}

std::wstring GetProductName(const std::wstring& path, size_t maxChars) {
    std::vector<BYTE> data;
    // Zero is refused here because maxChars - 1 below would wrap to a huge number.
    if (maxChars == 0 || !ReadVersionData(path, data)) return {};
    struct Translation {
        WORD language;
        WORD codePage;
    };
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) || !value ||
        length < sizeof(Translation))
        return {};
    const Translation first = *static_cast<const Translation*>(value);
    wchar_t query[64];
    // The string table is named by language and code page, four hexadecimal digits each: 0x0409
    // and 1200 give "040904b0".
    _snwprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\ProductName", first.language, first.codePage);
    query[63] = L'\0';
    if (!::VerQueryValueW(data.data(), query, &value, &length) || !value) return {};
    // For a string, length counts characters and may include the terminator; wcsnlen stops at
    // whichever comes first.
    std::wstring name(static_cast<const wchar_t*>(value),
                      wcsnlen(static_cast<const wchar_t*>(value), length));
    if (name.size() > maxChars - 1) name.resize(maxChars - 1);
    return name;
}

}  // namespace fw
