/*
 * Translates between root key names and predefined registry handles, and builds the registry
 * locations that script entries work on. Both directions search one table from the top, so the
 * order of its rows decides which name a handle gets back. An unknown name yields a null root,
 * which callers must test before using the location.
 */
#include "install/script/reg_key_spec.h"

#include <shlwapi.h>

namespace install {
namespace {

struct RootName {
    const wchar_t* name;
    HKEY root;
};

// Short names first, so that a key turns back into its short name.
const RootName kRoots[] = {
    {L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKU", HKEY_USERS},
    {L"HKEY_USERS", HKEY_USERS},
    {L"HKPD", HKEY_PERFORMANCE_DATA},
    {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {L"HKDD", HKEY_DYN_DATA},
    {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
    {L"HKCC", HKEY_CURRENT_CONFIG},
    {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
};

}  // namespace

HKEY RootKeyFromName(const std::wstring& name) {
    for (const RootName& entry : kRoots)
        if (::StrCmpIW(entry.name, name.c_str()) == 0) return entry.root;
    return nullptr;
}

// HKEY_USERS matches the "HKU" row before the long one, so the result can be passed to
// RootKeyFromName again.
std::wstring RootKeyName(HKEY root) {
    for (const RootName& entry : kRoots)
        if (entry.root == root) return entry.name;
    return std::wstring();
}

RegKeySpec RegKeySpec::Make(const std::wstring& rootName, const std::wstring& subKey,
                            const std::wstring& valueName, bool view64) {
    RegKeySpec spec;
    spec.root = RootKeyFromName(rootName);
    spec.subKey = subKey;
    spec.valueName = valueName;
    // The flag is meant to be combined with the access rights when the key is opened.
    spec.view = view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    return spec;
}

}  // namespace install
