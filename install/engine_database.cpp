/*
 * Finds the engines' databases through the suite folder in the registry and weighs their update
 * times against those the program carries. Each presence or time check reads the registry again,
 * so nothing is cached between calls. GetDatabaseState brings it together: for each engine it
 * combines the payload flag, the presence of known files and the time in the update file, then
 * merges the two answers into one.
 */
#include "install/engine_database.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>

#include "config/app_paths.h"
#include "config/installer_config.h"
#include "framework/unique_handle.h"
#include "install/switch/staging_area.h"

namespace install {
namespace {

constexpr char kUpdateTimeLabel[] = "Update time GMT:";

// Ends with "\\"; empty when no suite folder is registered, and then no database is found.
std::wstring EngineCheckRoot() {
    const std::wstring suite = DatabaseCheckFolder();
    return suite.empty() ? std::wstring() : EngineRootOf(suite) + L"\\";
}

// One hit is enough, so a partly installed database counts as present.
bool AnyExists(const std::wstring& folder, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names)
        if (::PathFileExistsW((folder + name).c_str())) return true;
    return false;
}

// An unknown engine and an unregistered suite both give an empty path, which ReadDatabaseTime
// turns into false.
std::wstring UpdateFile(int engine) {
    const std::wstring root = EngineCheckRoot();
    if (root.empty()) return {};
    if (engine == kEngineBitdefender) return root + L"bd\\Plugins\\update_BD.txt";
    if (engine == kEngineAvira) return root + L"savapi\\update_AVIRA.txt";
    return {};
}

// An engine the program does not carry answers 0 whatever is installed. An unreadable update file
// or an equal time gives kDatabaseNotNewer, so only a time proved later can block the install.
int EngineAnswer(bool carried, bool present, int engine, const std::wstring& embeddedTime) {
    if (!carried || !present) return kNoDatabaseInstalled;
    std::wstring installed;
    if (ReadDatabaseTime(engine, installed) && CompareDatabaseTimes(installed, embeddedTime) > 0)
        return kInstalledDatabaseNewer;
    return kDatabaseNotNewer;
}

}  // namespace

std::wstring DatabaseCheckFolder() {
    fw::UniqueHkey key;
    // KEY_WOW64_32KEY selects the 32-bit registry view, also on 64-bit Windows.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                        key.put()) != ERROR_SUCCESS)
        return {};
    wchar_t folder[261] = {};  // 520 bytes for the value and one more for the terminator
    // Passed in as the limit: a longer value makes the query fail instead of being cut. The
    // element beyond these 520 bytes stays zero, which ends a value stored without its terminator.
    DWORD bytes = 520;
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), L"Path", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    std::wstring path(folder);
    if (path.size() >= 260) return {};
    if (path.empty() || path.back() != L'\\') {
        // The result with its "\" stays below 260 characters: 258 without one become 259 and pass,
        // while 259 without one would become 260 and are refused.
        if (path.size() == 259) return {};
        path += L'\\';
    }
    return path;
}

bool IsBdDatabasePresent() {
    const std::wstring root = EngineCheckRoot();
    // Without the test for an empty root the names would become relative paths and be looked up in
    // the current directory.
    return !root.empty() &&
           AnyExists(root + L"bd\\Plugins", {L"\\emalware.001", L"\\emalware.002", L"\\emalware.003"});
}

bool IsAviraDatabasePresent() {
    const std::wstring root = EngineCheckRoot();
    return !root.empty() && AnyExists(root + L"savapi\\", {L"vbase000.vdf", L"aeoffice.dll", L"aebb.dll"});
}

bool ReadDatabaseTime(int engine, std::wstring& time) {
    const std::wstring path = UpdateFile(engine);
    if (path.empty()) return false;
    // Sharing read, write and delete lets the open succeed while another process has the file open
    // for updating.
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // At most 256 bytes are read into 257 zeroed ones, so the text is terminated for strstr. After
    // a failed read it holds no label and the function returns false.
    char text[257] = {};
    DWORD read = 0;
    ::ReadFile(file.get(), text, 256, &read, nullptr);
    file.reset();

    const char* label = std::strstr(text, kUpdateTimeLabel);
    if (!label) return false;
    // The time is the run of digits after the label: blanks before it and whatever follows it
    // (CR LF or LF, a trailing blank) are not part of it, so they never make it compare newer.
    const char* value = label + sizeof(kUpdateTimeLabel) - 1;
    while (*value == ' ' || *value == '\t') ++value;
    const char* end = value;
    while (*end >= '0' && *end <= '9') ++end;
    // "Update time GMT: 1700000000" followed by CR LF gives "1700000000". A label with no digits
    // after it gives an empty text, and the function still returns true.
    const std::string rest(value, end);

    // For an empty text the call returns 0, so the second conversion is skipped and time becomes
    // empty.
    const int length =
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, rest.data(), static_cast<int>(rest.size()), nullptr, 0);
    std::wstring converted(length, L'\0');
    if (length)
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, rest.data(), static_cast<int>(rest.size()), &converted[0],
                              length);
    time = converted;
    return true;
}

int CompareDatabaseTimes(const std::wstring& a, const std::wstring& b) {
    // Comparing lengths first puts digit texts without leading zeros in numeric order: "999" comes
    // before "1000", which a plain text comparison would reverse.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int GetDatabaseState() {
    const config::CInstallerConfig& cfg = config::Config();
    const int bd = EngineAnswer(cfg.payloadFlags & config::kPayloadFirstEngine, IsBdDatabasePresent(),
                                kEngineBitdefender, cfg.firstEngineTime);
    const int avira = EngineAnswer(cfg.payloadFlags & config::kPayloadSecondEngine, IsAviraDatabasePresent(),
                                   kEngineAvira, cfg.secondEngineTime);
    // The stronger answer wins: if one engine gives 1 and the other 2, the result is 2, so a
    // single newer database decides for both.
    if (bd == kInstalledDatabaseNewer || avira == kInstalledDatabaseNewer) return kInstalledDatabaseNewer;
    if (bd == kDatabaseNotNewer || avira == kDatabaseNotNewer) return kDatabaseNotNewer;
    return kNoDatabaseInstalled;
}

}  // namespace install
