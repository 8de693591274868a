#pragma once
// Every user profile of the machine for the action script: a registry entry rooted in HKCU
// is applied to each profile's hive, a file entry in a per-user shell folder to that folder
// of each profile. Hives of users who are not logged on are loaded for the rest of the run.
// Used on the installation thread only.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace install {
namespace Registry {

using TextMap = std::map<std::wstring, std::wstring>;  // lower-case name -> text
using FolderMap = std::map<int, std::wstring>;         // CSIDL -> folder

// Subkey names of ProfileList in enumeration order. With skipShortIds, identifiers of fewer
// than five parts ("S-1-5-18" and the other built-in accounts) are left out.
std::vector<std::wstring> ListProfiles(bool skipShortIds);

// Replaces %name% references from variables (names lower-cased), then from the process
// environment. False when a reference could not be expanded in 260 characters (it then
// stays as written).
bool ExpandWithVariables(const std::wstring& text, const TextMap& variables, std::wstring& out);

// Reads a "User Shell Folders" key: REG_SZ values as they are, REG_EXPAND_SZ values expanded
// against names (which the caller may have seeded). A key that does not open leaves both.
void ReadUserShellFolders(HKEY root, const std::wstring& path, TextMap& names, FolderMap& folders);

// For a user identifier and an HKCU location: root HKEY_USERS and "<sid>\<path>", or, for a
// path below "Software\Classes", "<sid>_Classes\<rest>" (the classes hive keeps those keys at
// its top). False, and nothing changed, for another root or an empty identifier.
bool RedirectForUser(const std::wstring& userId, HKEY& root, std::wstring& path);

class CUserRegHelper {
public:
    CUserRegHelper(const std::wstring& userId, const TextMap& machineEnvironment);
    virtual ~CUserRegHelper();
    CUserRegHelper(const CUserRegHelper&) = delete;
    CUserRegHelper& operator=(const CUserRegHelper&) = delete;

    bool Constructed() const { return error_ == ERROR_SUCCESS; }
    const std::wstring& UserId() const { return userId_; }
    const std::wstring& ProfileFolder() const { return profileFolder_; }
    const std::wstring& AccountName() const { return accountName_; }
    const TextMap& FolderNames() const { return folderNames_; }
    const FolderMap& Folders() const { return folders_; }

private:
    void LoadHivesIfNeeded();

    std::wstring userId_;
    std::wstring profileFolder_;
    std::wstring accountName_ = L"Unknown";
    TextMap folderNames_;
    FolderMap folders_;
    DWORD error_ = ERROR_SUCCESS;
    bool loadedUserHive_ = false;
    bool loadedClassesHive_ = false;
};

class CMultiUserRegManager {
public:
    // The process-wide manager, made (and the hives loaded) on the first call.
    static CMultiUserRegManager& Instance();
    virtual ~CMultiUserRegManager() = default;

    bool Ready() const { return ready_; }

    // Appends the folder of csidl: the single all-users folder when the machine key names it,
    // else that folder of every profile that has it (in identifier order), else the running
    // user's from the shell. False when not ready or nothing was found.
    bool GetUserFolders(int csidl, std::vector<std::wstring>& folders) const;

    const std::map<std::wstring, std::shared_ptr<CUserRegHelper>>& Users() const { return users_; }

private:
    CMultiUserRegManager();

    TextMap machineEnvironment_;
    TextMap allUsersNames_;
    FolderMap allUsersFolders_;
    std::map<std::wstring, std::shared_ptr<CUserRegHelper>> users_;
    bool ready_ = false;
};

}  // namespace Registry
}  // namespace install
