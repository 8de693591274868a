/*
 * Reads the file renames that Windows will carry out at the next restart and picks paths out of
 * them. ReadPendingRenames returns the raw strings, in which even positions hold sources and odd
 * ones destinations. PendingRenameTargets and PendingRenameSources rely on those positions, so no
 * string may be dropped before they run, not even an empty one. A registry read that fails gives
 * an empty list, which callers cannot tell from nothing being pending.
 */
#include "install/switch/restart_pending.h"

#include <windows.h>

#include "framework/unique_handle.h"
#include "install/switch/staging_area.h"

namespace install {
namespace {

constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenamesValue[] = L"PendingFileRenameOperations";

// The size test comes first because the comparison reads exactly prefix.size() characters from
// both strings.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() &&
           ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(), static_cast<int>(prefix.size()),
                            prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

void AddOnce(std::vector<std::wstring>& list, const std::wstring& path) {
    for (const std::wstring& known : list)
        if (SameNoCase(known, path)) return;
    list.push_back(path);
}

}  // namespace

std::vector<std::wstring> ReadPendingRenames() {
    std::vector<std::wstring> strings;
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return strings;
    DWORD type = 0;
    DWORD bytes = 0;
    // This first query asks only for the type and size; the data follows once the buffer is there.
    if (::RegQueryValueExW(key.get(), kPendingRenamesValue, nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ || bytes == 0)
        return strings;
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');  // room for the terminators it may lack
    if (::RegQueryValueExW(key.get(), kPendingRenamesValue, nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS)
        return strings;
    // The second query has updated bytes, so this counts what was really delivered, without the
    // extra terminators.
    const size_t units = bytes / sizeof(wchar_t);
    // Empty strings are kept: a deletion is a source followed by an empty destination.
    size_t start = 0;
    // The units a, 0, 0, b, 0, c, 0, 0 give "a", "", "b", "c", "": a deletion of a, then a rename
    // of b to c. The last empty string comes from the list's end and is skipped later as an empty
    // source.
    for (size_t i = 0; i < units; ++i) {
        if (data[i] != L'\0') continue;
        strings.emplace_back(data.data() + start, i - start);
        start = i + 1;
    }
    // Keeps a last string that lacks its terminator.
    if (start < units) strings.emplace_back(data.data() + start, units - start);
    return strings;
}

std::vector<std::wstring> PendingRenameTargets(const std::vector<std::wstring>& multiSz) {
    std::vector<std::wstring> targets;
    for (size_t i = 1; i < multiSz.size(); i += 2) {
        std::wstring target = multiSz[i];
        if (!target.empty() && target[0] == L'!') target.erase(0, 1);
        if (target.compare(0, 4, L"\\??\\") == 0) target.erase(0, 4);
        // An empty destination is a deletion, which has no target to report.
        if (!target.empty()) targets.push_back(target);
    }
    return targets;
}

std::vector<std::wstring> PendingRenameSources(const std::vector<std::wstring>& multiSz) {
    std::vector<std::wstring> sources;
    for (size_t i = 0; i < multiSz.size(); i += 2) {
        std::wstring source = multiSz[i];
        if (source.compare(0, 4, L"\\??\\") == 0) source.erase(0, 4);
        if (!source.empty()) sources.push_back(source);
    }
    return sources;
}

std::vector<std::wstring> PendingEngineReplacements(const std::wstring& suiteFolder) {
    std::vector<std::wstring> pending;
    if (suiteFolder.empty()) return pending;
    // The added "\" keeps out folders whose names merely begin like the engine root.
    const std::wstring engineRoot = EngineRootOf(suiteFolder) + L"\\";
    // One file can be registered more than once, perhaps in other letter case, and is listed a
    // single time.
    for (const std::wstring& target : PendingRenameTargets(ReadPendingRenames()))
        if (StartsWithNoCase(target, engineRoot)) AddOnce(pending, target);
    return pending;
}

}  // namespace install
