/*
 * Gives the action script access to the registry and shell folders of the machine's user profiles.
 * On first use the manager reads the machine environment and the all-users folders, enables the
 * hive privileges and builds one helper per listed profile. Each helper finds its profile folder,
 * loads the user's hives if they are not there yet, and reads the shell folders from them. The
 * environment has to be read first, since profile paths are expanded with it. Loaded hives stay
 * under HKEY_USERS until the helper is destroyed, which is what lets redirected HKCU paths work in
 * between.
 */
#include "install/script/user_registry.h"

#include <sddl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/lower_case.h"
#include "install/script/shell_folder_names.h"
#include "system/os_version.h"

namespace install {
namespace Registry {
namespace {

// Added to every key opened here, so that 32-bit and 64-bit builds read the same keys.
constexpr REGSAM kView = KEY_WOW64_32KEY;
constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr wchar_t kMachineEnvironment[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t kAllUsersShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t kUserShellFoldersParent[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";

// The value names of "User Shell Folders".
const ShellFolderName kShellFolderNames[] = {
    {L"desktop", CSIDL_DESKTOP},
    {L"programs", CSIDL_PROGRAMS},
    {L"personal", CSIDL_PERSONAL},
    {L"appdata", CSIDL_APPDATA},
    {L"favorites", CSIDL_FAVORITES},
    {L"startup", CSIDL_STARTUP},
    {L"recent", CSIDL_RECENT},
    {L"sendto", CSIDL_SENDTO},
    {L"start menu", CSIDL_STARTMENU},
    {L"history", CSIDL_HISTORY},
    {L"common start menu", CSIDL_COMMON_STARTMENU},
    {L"common programs", CSIDL_COMMON_PROGRAMS},
    {L"common startup", CSIDL_COMMON_STARTUP},
    {L"common desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
    {L"common documents", CSIDL_COMMON_DOCUMENTS},
    {L"common appdata", CSIDL_COMMON_APPDATA},
    {L"cookies", CSIDL_COOKIES},
};

// Returns -1 for an unlisted name. Callers must test for >= 0, because CSIDL_DESKTOP is 0 and a
// valid answer.
int CsidlOfShellFolder(const std::wstring& lowerName) {
    for (const ShellFolderName& entry : kShellFolderNames)
        if (::StrCmpIW(entry.name, lowerName.c_str()) == 0) return entry.csidl;
    return -1;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() &&
           ::StrCmpNIW(text.c_str(), prefix.c_str(), static_cast<int>(prefix.size())) == 0;
}

// Values of a key by type; names up to 260 characters, data up to 16382 bytes.
struct KeyValues {
    std::vector<std::pair<std::wstring, std::wstring>> plain;       // REG_SZ
    std::vector<std::pair<std::wstring, std::wstring>> expandable;  // REG_EXPAND_SZ
};

// False means only that the key did not open; a key without string values gives true and empty
// lists. Values of other types are dropped.
bool ReadStringValues(HKEY root, const std::wstring& path, KeyValues& values) {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | kView, key.put()) != ERROR_SUCCESS) return false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[261];
        // RegEnumValueW overwrites both sizes with what it returned, so they are set afresh on
        // each pass. The name length is in characters and includes the terminator.
        DWORD nameLength = ARRAYSIZE(name);
        BYTE data[16384] = {};
        // Two bytes less than the zeroed buffer, so the text is terminated even when the stored
        // data is not.
        DWORD dataSize = 16382;
        DWORD type = 0;
        LONG result = ::RegEnumValueW(key.get(), index, name, &nameLength, nullptr, &type, data, &dataSize);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) continue;  // too long for the buffers: skipped
        std::wstring text(reinterpret_cast<const wchar_t*>(data), dataSize / sizeof(wchar_t));
        // Stored strings usually include their terminator: "C:\X" takes 10 bytes, read as 5
        // characters and cut to 4 here. Anything after the first null is dropped too.
        text.resize(wcsnlen(text.c_str(), text.size()));
        if (type == REG_SZ)
            values.plain.emplace_back(name, text);
        else if (type == REG_EXPAND_SZ)
            values.expandable.emplace_back(name, text);
    }
    return true;
}

// Hands back the text as stored; the caller expands any %name% in it.
bool ReadProfileImagePath(const std::wstring& userId, std::wstring& path) {
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kProfileList) + L"\\" + userId).c_str(), 0,
                        KEY_QUERY_VALUE | kView, key.put()) != ERROR_SUCCESS)
        return false;
    wchar_t data[MAX_PATH * 2] = {};
    // One character is held back in the zeroed buffer so the result stays terminated. A path that
    // does not fit makes the query fail, and the profile counts as not found.
    DWORD size = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), L"ProfileImagePath", nullptr, &type, reinterpret_cast<BYTE*>(data),
                           &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    path = data;
    return true;
}

// A malformed identifier or one that no longer belongs to an account gives "Unknown", which does
// not stop the profile from being used.
std::wstring LookUpAccountName(const std::wstring& userId) {
    PSID sid = nullptr;
    if (!::ConvertStringSidToSidW(userId.c_str(), &sid)) return L"Unknown";
    // ConvertStringSidToSidW allocates the SID with LocalAlloc, so it has to be released on both
    // returns below.
    fw::UniqueLocal sidOwner(sid);
    wchar_t name[256], domain[256];
    DWORD nameLength = ARRAYSIZE(name), domainLength = ARRAYSIZE(domain);
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) return L"Unknown";
    return name;
}

// Loading and unloading hives needs both privileges enabled, not only held.
void EnableHivePrivileges() {
    fw::UniqueHandleNull token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()))
        return;
    // Each privilege is adjusted in its own call, so one that cannot be looked up does not keep
    // the other from being enabled. A failure here surfaces later as a failed hive load in the
    // log.
    for (const wchar_t* name : {SE_RESTORE_NAME, SE_BACKUP_NAME}) {
        TOKEN_PRIVILEGES privileges = {1};
        if (!::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) continue;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    }
}

// Counts dashes plus one: "S-1-5-18" has 3 dashes and so 4 parts, below the limit of 5. A usual
// account identifier, "S-1-5-21-" followed by four numbers, has 8.
size_t CountParts(const std::wstring& userId) { return std::count(userId.begin(), userId.end(), L'-') + 1; }

}  // namespace

std::vector<std::wstring> ListProfiles(bool skipShortIds) {
    std::vector<std::wstring> ids;
    fw::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ | kView, key.put()) != ERROR_SUCCESS)
        return ids;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = ARRAYSIZE(name);
        LONG result = ::RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) continue;
        if (skipShortIds && CountParts(name) < 5) continue;
        ids.push_back(name);
    }
    return ids;
}

// Copies literal text and replaces references from left to right. With "a" mapped to "C:\U",
// "%A%\x" first yields "C:\U", then the rest "\x" is appended. An inserted value is not scanned
// again. Since out is cleared before text is read, the two must not be the same string.
bool ExpandWithVariables(const std::wstring& text, const TextMap& variables, std::wstring& out) {
    out.clear();
    bool complete = true;
    size_t position = 0;
    while (position < text.size()) {
        size_t open = text.find(L'%', position);
        size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
        if (close == std::wstring::npos) {
            out.append(text, position, std::wstring::npos);  // a lone "%" is literal
            break;
        }
        out.append(text, position, open - position);
        const std::wstring reference = text.substr(open, close - open + 1);
        // The map is searched with the lower-cased name, so keys stored in any other case would
        // not be found.
        auto found = variables.find(Lower(text.substr(open + 1, close - open - 1)));
        if (found != variables.end()) {
            out += found->second;
        } else {
            wchar_t expanded[MAX_PATH];
            // An unknown name comes back unchanged and still counts as expanded. The size includes
            // the terminator, so a single reference can grow to 259 characters; the whole text has
            // no such limit.
            DWORD needed = ::ExpandEnvironmentStringsW(reference.c_str(), expanded, MAX_PATH);
            if (needed == 0 || needed > MAX_PATH) {
                out += reference;
                complete = false;
            } else {
                out += expanded;
            }
        }
        position = close + 1;
    }
    return complete;
}

void ReadUserShellFolders(HKEY root, const std::wstring& path, TextMap& names, FolderMap& folders) {
    KeyValues values;
    if (!ReadStringValues(root, path, values)) return;
    auto store = [&](const std::wstring& name, const std::wstring& folder) {
        const std::wstring lower = Lower(name);
        names[lower] = folder;
        int csidl = CsidlOfShellFolder(lower);
        if (csidl >= 0) folders[csidl] = folder;
    };
    // REG_SZ values go in first because the expandable ones may refer to them. Names starting with
    // "!" or "{" are not folder names and are passed over.
    for (const auto& [name, folder] : values.plain)
        if (!name.empty() && name[0] != L'!' && name[0] != L'{') store(name, folder);
    std::map<std::wstring, std::wstring> pending;  // expanded in name order
    for (const auto& [name, folder] : values.expandable) pending[Lower(name)] = folder;
    for (const auto& [name, folder] : pending) {
        std::wstring expanded;
        // The result is ignored on purpose of keeping the entry: a reference that could not be
        // expanded stays in the stored folder as written. Each stored name can be used by the ones
        // after it.
        ExpandWithVariables(folder, names, expanded);
        store(name, expanded);
    }
}

bool RedirectForUser(const std::wstring& userId, HKEY& root, std::wstring& path) {
    if (userId.empty() || root != HKEY_CURRENT_USER) return false;
    static const std::wstring kClasses = L"Software\\Classes";
    root = HKEY_USERS;
    // The character after the prefix is checked so that "Software\ClassesOld" is not taken for the
    // classes key. For "Software\Classes\.txt", substr(16) keeps "\.txt", giving
    // "<sid>_Classes\.txt".
    if (StartsWithNoCase(path, kClasses) &&
        (path.size() == kClasses.size() || path[kClasses.size()] == L'\\'))
        path = userId + L"_Classes" + path.substr(kClasses.size());
    else
        path = userId + L"\\" + path;
    return true;
}

// The steps depend on each other: the profile folder locates the hive files, and the shell folders
// can be read only once the hive is loaded. On an early return error_ is set, no hive is loaded
// and the folder maps stay empty.
CUserRegHelper::CUserRegHelper(const std::wstring& userId, const TextMap& machineEnvironment)
    : userId_(userId) {
    if (userId.empty()) {
        error_ = ERROR_BAD_ARGUMENTS;
        return;
    }
    accountName_ = LookUpAccountName(userId);
    std::wstring imagePath;
    if (!ReadProfileImagePath(userId, imagePath)) {
        error_ = ERROR_FILE_NOT_FOUND;
        return;
    }
    ExpandWithVariables(imagePath, machineEnvironment, profileFolder_);
    LoadHivesIfNeeded();
    // Seeded before the read so that "%USERPROFILE%\Desktop" resolves to this user's folder.
    // Without it the process environment would supply the running user's.
    folderNames_[L"userprofile"] = profileFolder_;
    ReadUserShellFolders(HKEY_USERS, userId + L"\\" + kUserShellFoldersParent + L"\\User Shell Folders",
                         folderNames_, folders_);
    fw::LogStep(L"user %ls (%ls): profile \"%ls\", %u shell folders", userId.c_str(), accountName_.c_str(),
                profileFolder_.c_str(), static_cast<unsigned>(folders_.size()));
}

// Only hives this object loaded are unloaded: a logged-on user's hive belongs to the system.
CUserRegHelper::~CUserRegHelper() {
    // Unloading fails while a key inside the hive is still open, so handles below HKEY_USERS for
    // this user must be closed before the helper goes.
    if (loadedUserHive_) ::RegUnLoadKeyW(HKEY_USERS, userId_.c_str());
    if (loadedClassesHive_) ::RegUnLoadKeyW(HKEY_USERS, (userId_ + L"_Classes").c_str());
}

void CUserRegHelper::LoadHivesIfNeeded() {
    fw::UniqueHkey environment;
    if (::RegOpenKeyExW(HKEY_USERS, (userId_ + L"\\environment").c_str(), 0, KEY_READ | kView,
                        environment.put()) == ERROR_SUCCESS)
        return;  // logged on: its hive is loaded already
    const std::wstring userHive = profileFolder_ + L"\\NTUSER.dat";
    const std::wstring classesHive =
        profileFolder_ + (sys::IsWindowsXp()
                              ? L"\\Local Settings\\Application Data\\Microsoft\\Windows\\UsrClass.dat"
                              : L"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat");
    // The two loads are independent and each has its own flag, so the destructor undoes just what
    // succeeded. A failed load is only logged, and the folders then stay unread.
    LONG user = ::RegLoadKeyW(HKEY_USERS, userId_.c_str(), userHive.c_str());
    LONG classes = ::RegLoadKeyW(HKEY_USERS, (userId_ + L"_Classes").c_str(), classesHive.c_str());
    loadedUserHive_ = user == ERROR_SUCCESS;
    loadedClassesHive_ = classes == ERROR_SUCCESS;
    fw::LogStep(L"user %ls: hive load %ld, classes hive load %ld", userId_.c_str(), user, classes);
}

CMultiUserRegManager& CMultiUserRegManager::Instance() {
    // The static owner destroys the manager at process exit, which releases the helpers and with
    // them the hives they loaded.
    static std::unique_ptr<CMultiUserRegManager> instance(new CMultiUserRegManager());
    return *instance;
}

// Any early return leaves ready_ false, and GetUserFolders then refuses every request.
CMultiUserRegManager::CMultiUserRegManager() {
    KeyValues environment;
    if (!ReadStringValues(HKEY_LOCAL_MACHINE, kMachineEnvironment, environment)) return;
    for (const auto& [name, value] : environment.plain) machineEnvironment_[Lower(name)] = value;
    // Expanded in enumeration order, after the plain values. A reference to a value not yet stored
    // falls back to the process environment.
    for (const auto& [name, value] : environment.expandable) {
        std::wstring expanded;
        ExpandWithVariables(value, machineEnvironment_, expanded);
        machineEnvironment_[Lower(name)] = expanded;
    }
    fw::UniqueHkey allUsers;
    // Opened only as a test, because ReadUserShellFolders does not report a key that fails to
    // open. The ProfileList key below is tested for the same reason: ListProfiles returns an empty
    // list either way.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAllUsersShellFolders, 0, KEY_READ | kView, allUsers.put()) !=
        ERROR_SUCCESS)
        return;
    ReadUserShellFolders(HKEY_LOCAL_MACHINE, kAllUsersShellFolders, allUsersNames_, allUsersFolders_);

    fw::UniqueHkey profiles;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ | kView, profiles.put()) !=
        ERROR_SUCCESS)
        return;
    // Must come before the helpers are built, since their constructors load the hives.
    EnableHivePrivileges();
    for (const std::wstring& userId : ListProfiles(true))
        if (!users_.count(userId))
            users_[userId] = std::make_shared<CUserRegHelper>(userId, machineEnvironment_);
    ready_ = true;
}

bool CMultiUserRegManager::GetUserFolders(int csidl, std::vector<std::wstring>& folders) const {
    if (!ready_) return false;
    auto common = allUsersFolders_.find(csidl);
    if (common != allUsersFolders_.end()) {
        folders.push_back(common->second);
        return true;
    }
    // The caller's list may already hold folders, so success is judged by growth, not by the list
    // being non-empty.
    size_t before = folders.size();
    for (const auto& [userId, user] : users_) {
        auto folder = user->Folders().find(csidl);
        if (folder != user->Folders().end()) folders.push_back(folder->second);
    }
    if (folders.size() > before) return true;
    // Folders without an entry in kShellFolderNames, such as CSIDL_WINDOWS and CSIDL_FONTS, are
    // answered from here. FALSE means the folder is not created if missing.
    wchar_t own[MAX_PATH];
    if (!::SHGetSpecialFolderPathW(nullptr, own, csidl, FALSE)) return false;
    folders.push_back(own);
    return true;
}

}  // namespace Registry
}  // namespace install
