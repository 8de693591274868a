// RegGetValueW for systems without it: the checks it makes, on the plain value as
// RegQueryValueExW returns it.
#include <cstring>
#include <vector>

#include "framework/unique_handle.h"
#include "system/xp_fallbacks.h"

namespace sys {
namespace {

// A value that grows between the size query and the read is read again, a few times.
constexpr int kReadAttempts = 4;

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The RRF_RT_* bit that admits a stored type; 0 for types only RRF_RT_ANY admits.
DWORD TypeBit(DWORD type) {
    switch (type) {
        case REG_NONE:
            return RRF_RT_REG_NONE;
        case REG_SZ:
            return RRF_RT_REG_SZ;
        case REG_EXPAND_SZ:
            return RRF_RT_REG_EXPAND_SZ;
        case REG_BINARY:
            return RRF_RT_REG_BINARY;
        case REG_DWORD:
            return RRF_RT_REG_DWORD;
        case REG_MULTI_SZ:
            return RRF_RT_REG_MULTI_SZ;
        case REG_QWORD:
            return RRF_RT_REG_QWORD;
        default:
            return 0;
    }
}

// Whether flags admit a value of this type (after expansion) and size.
LONG CheckType(DWORD flags, DWORD type, size_t size) {
    const DWORD wanted = flags & RRF_RT_ANY;
    if (wanted == RRF_RT_ANY) return ERROR_SUCCESS;
    if (!(wanted & TypeBit(type))) return ERROR_UNSUPPORTED_TYPE;
    if (type == REG_DWORD && size != sizeof(DWORD)) return ERROR_DATATYPE_MISMATCH;
    if (type == REG_QWORD && size != sizeof(ULONGLONG)) return ERROR_DATATYPE_MISMATCH;
    const DWORD numbers = RRF_RT_REG_DWORD | RRF_RT_REG_QWORD;
    if (type == REG_BINARY && (wanted & numbers) && !(wanted & ~(RRF_RT_DWORD | RRF_RT_QWORD))) {
        // Binary data asked for only as a number: it must have that number's size.
        const bool asDword = (wanted & RRF_RT_DWORD) == RRF_RT_DWORD && size == sizeof(DWORD);
        const bool asQword = (wanted & RRF_RT_QWORD) == RRF_RT_QWORD && size == sizeof(ULONGLONG);
        if (!asDword && !asQword) return ERROR_DATATYPE_MISMATCH;
    }
    return ERROR_SUCCESS;
}

LONG ReadStoredValue(HKEY key, LPCWSTR valueName, DWORD& type, std::vector<BYTE>& data) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        DWORD size = 0;
        LONG result = ::RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size);
        if (result != ERROR_SUCCESS) return result;
        data.resize(size);
        result =
            ::RegQueryValueExW(key, valueName, nullptr, &type, data.empty() ? nullptr : data.data(), &size);
        if (result == ERROR_MORE_DATA) continue;
        if (result == ERROR_SUCCESS) data.resize(size);
        return result;
    }
    return ERROR_MORE_DATA;
}

// Strings stored without their terminator (or with an odd byte count) get one.
void TerminateString(std::vector<BYTE>& data) {
    if (data.size() % sizeof(wchar_t)) data.push_back(0);
    const size_t size = data.size();
    const bool terminated = size >= sizeof(wchar_t) && data[size - 1] == 0 && data[size - 2] == 0;
    if (!terminated) data.insert(data.end(), sizeof(wchar_t), 0);
}

LONG Expand(std::vector<BYTE>& data) {
    const auto* text = reinterpret_cast<const wchar_t*>(data.data());
    const DWORD needed = ::ExpandEnvironmentStringsW(text, nullptr, 0);
    if (!needed) return static_cast<LONG>(::GetLastError());
    std::vector<wchar_t> expanded(needed);
    const DWORD written = ::ExpandEnvironmentStringsW(text, expanded.data(), needed);
    if (!written) return static_cast<LONG>(::GetLastError());
    if (written > needed) return ERROR_MORE_DATA;  // another thread changed the environment in between
    const auto* bytes = reinterpret_cast<const BYTE*>(expanded.data());
    data.assign(bytes, bytes + written * sizeof(wchar_t));
    return ERROR_SUCCESS;
}

// The value as RegGetValueW hands it out: type, data and the result code.
LONG ReadValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, DWORD& type,
               std::vector<BYTE>& data) {
    HKEY key = root;
    fw::UniqueHkey opened;
    if (subKey && *subKey) {
        const LONG result = ::RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, opened.put());
        if (result != ERROR_SUCCESS) return result;
        key = opened.get();
    }
    LONG result = ReadStoredValue(key, valueName, type, data);
    if (result != ERROR_SUCCESS) return result;
    if (IsString(type)) TerminateString(data);
    if (type == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
        result = Expand(data);
        if (result != ERROR_SUCCESS) return result;
        type = REG_SZ;
    }
    return CheckType(flags, type, data.size());
}

}  // namespace

LONG WINAPI RegGetValueOnXp(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type,
                            PVOID data, LPDWORD bytes) {
    if ((data && !bytes) || !(flags & RRF_RT_ANY)) return ERROR_INVALID_PARAMETER;
    // An unexpanded REG_EXPAND_SZ must be asked for with RRF_NOEXPAND.
    if ((flags & RRF_RT_REG_EXPAND_SZ) && !(flags & RRF_NOEXPAND) && (flags & RRF_RT_ANY) != RRF_RT_ANY)
        return ERROR_INVALID_PARAMETER;
    const DWORD capacity = (data && bytes) ? *bytes : 0;
    DWORD valueType = REG_NONE;
    std::vector<BYTE> value;
    LONG result = ReadValue(root, subKey, valueName, flags, valueType, value);
    if (result == ERROR_SUCCESS && data) {
        if (value.size() > capacity)
            result = ERROR_MORE_DATA;
        else if (!value.empty())
            std::memcpy(data, value.data(), value.size());
    }
    if (result != ERROR_SUCCESS && data && (flags & RRF_ZEROONFAILURE)) std::memset(data, 0, capacity);
    if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        if (type) *type = valueType;
        if (bytes) *bytes = static_cast<DWORD>(value.size());
    }
    return result;
}

}  // namespace sys
