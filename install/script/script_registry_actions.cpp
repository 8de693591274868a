/*
 * Carries out the script's registry entries. RunRegistryEntry first lets ExpandForEveryUser turn
 * an HKCU entry into one copy per user profile, then passes each copy, or the entry itself when
 * there are none, to RunOneEntry. That checks the verb with its field count, performs the
 * operation and logs the result code. The copies stay in the script's text form, so both kinds
 * take the same path.
 */
#include "install/script/script_registry_actions.h"

#include <windows.h>

#include <shlwapi.h>

#include "config/ini_document.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/script/reg_key_spec.h"
#include "install/script/script_fields.h"
#include "install/script/user_registry.h"

namespace install {
namespace {

// A key that cannot be opened counts as having no subkeys, so the caller goes on to the deletion
// and logs the code that gives.
bool HasSubkeys(const RegKeySpec& spec) {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(spec.root, spec.subKey.c_str(), 0, KEY_READ | spec.view, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 0;
    return ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys > 0;
}

// Takes the key with its values and everything below it.
LONG DeleteKeyTree(const RegKeySpec& spec) { return ::SHDeleteKeyW(spec.root, spec.subKey.c_str()); }

// An empty value name addresses the key's default value.
LONG DeleteValue(const RegKeySpec& spec) {
    fw::UniqueHkey key;
    LONG result = ::RegOpenKeyExW(spec.root, spec.subKey.c_str(), 0, KEY_SET_VALUE | spec.view, key.put());
    return result == ERROR_SUCCESS ? ::RegDeleteValueW(key.get(), spec.valueName.c_str()) : result;
}

LONG WriteValue(const RegKeySpec& spec, const std::wstring& type, const std::wstring& data) {
    const bool isDword = EqualsNoCase(type, L"REG_DWORD");
    // The type is tested before the key is created, so an unsupported type leaves no empty key
    // behind.
    if (!isDword && !EqualsNoCase(type, L"REG_SZ")) return ERROR_NOT_SUPPORTED;
    fw::UniqueHkey key;
    LONG result = ::RegCreateKeyExW(spec.root, spec.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_WRITE | spec.view, nullptr, key.put(), nullptr);
    if (result != ERROR_SUCCESS) return result;
    if (isDword) {
        DWORD number = static_cast<DWORD>(config::ParseLeadingInt(data));
        return ::RegSetValueExW(key.get(), spec.valueName.c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&number), sizeof(number));
    }
    // The size is in bytes and includes the terminator: "ab" is written as 6 bytes.
    return ::RegSetValueExW(key.get(), spec.valueName.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void RunOneEntry(const std::vector<std::wstring>& fields) {
    if (fields.size() < 3) return;
    const std::wstring& verb = fields[0];
    // No view is passed, so the location gets Make's default, the 32-bit view. The value name is
    // optional here because the key verbs have three fields.
    RegKeySpec spec = RegKeySpec::Make(fields[1], fields[2], fields.size() > 3 ? fields[3] : std::wstring());
    LONG result = ERROR_INVALID_FUNCTION;
    if (EqualsNoCase(verb, L"deletekey") && fields.size() == 3) {
        result = spec.root ? DeleteKeyTree(spec) : ERROR_INVALID_HANDLE;
    } else if (EqualsNoCase(verb, L"deleteemptykey") && fields.size() == 3) {
        // Only subkeys keep the key; one that has values but no subkeys is deleted.
        if (!spec.root)
            result = ERROR_INVALID_HANDLE;
        else if (HasSubkeys(spec))
            result = ERROR_DIR_NOT_EMPTY;
        else
            result = DeleteKeyTree(spec);
    } else if (EqualsNoCase(verb, L"deleteval") && fields.size() == 4) {
        result = spec.root ? DeleteValue(spec) : ERROR_INVALID_HANDLE;
    } else if (EqualsNoCase(verb, L"writevalue") && fields.size() == 6) {
        // Fields 4 and 5 are the type and the data, which the count of 6 guarantees to exist.
        result = spec.root ? WriteValue(spec, fields[4], fields[5]) : ERROR_INVALID_HANDLE;
    } else {
        return;  // not a known verb with its field count
    }
    fw::LogStep(L"script %ls %ls\\%ls%ls%ls: %ld", verb.c_str(), fields[1].c_str(), fields[2].c_str(),
                fields.size() > 3 ? L" value " : L"", fields.size() > 3 ? fields[3].c_str() : L"", result);
}

}  // namespace

// Gives no entries when the root is not spelled HKCU, no profile is listed or no user could be
// redirected.
std::vector<std::vector<std::wstring>> ExpandForEveryUser(const std::vector<std::wstring>& fields) {
    std::vector<std::vector<std::wstring>> entries;
    if (fields.size() < 3 || !EqualsNoCase(fields[1], L"HKCU")) return entries;
    const std::vector<std::wstring> userIds = Registry::ListProfiles(false);
    if (userIds.empty()) return entries;
    // Must run before the redirection below, which needs those hives present.
    Registry::CMultiUserRegManager::Instance();  // loads the hives of users who are not logged on
    for (const std::wstring& userId : userIds) {
        HKEY root = HKEY_CURRENT_USER;
        std::wstring path = fields[2];
        // Root and path go in as the HKCU location and are changed in place; a user without a
        // redirection is left out.
        if (!Registry::RedirectForUser(userId, root, path)) continue;
        std::vector<std::wstring> entry = fields;
        // The handle is turned back into a name because RunOneEntry looks the root up by name:
        // HKEY_USERS becomes "HKU".
        entry[1] = RootKeyName(root);
        entry[2] = path;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void RunRegistryEntry(const std::vector<std::wstring>& fields) {
    std::vector<std::vector<std::wstring>> perUser = ExpandForEveryUser(fields);
    // An HKCU entry that yielded no copies also comes here and then works on the HKCU of the
    // account running the process.
    if (perUser.empty()) {
        RunOneEntry(fields);
        return;
    }
    for (const std::vector<std::wstring>& entry : perUser) RunOneEntry(entry);
}

}  // namespace install
