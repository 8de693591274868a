#pragma once
// One registry location of the action script and the per-user registry: a predefined root
// looked up by name, a sub key, a value name and the registry view.
#include <windows.h>

#include <string>

namespace install {

struct RegKeySpec {
    HKEY root = nullptr;  // null: the name was not a known root, and every operation fails
    std::wstring subKey;
    std::wstring valueName;
    REGSAM view = KEY_WOW64_32KEY;

    // rootName is compared without case against the root table ("HKCU", "HKEY_USERS", ...).
    static RegKeySpec Make(const std::wstring& rootName, const std::wstring& subKey,
                           const std::wstring& valueName = std::wstring(), bool view64 = false);
};

// The predefined key for a root name, or null.
HKEY RootKeyFromName(const std::wstring& name);
// The short name of a predefined key ("HKU" for HKEY_USERS), or "" for any other key.
std::wstring RootKeyName(HKEY root);

}  // namespace install
