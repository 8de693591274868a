/*
 * Turns folder names used in the action script into paths on this machine. ExpandFolderMacro sends
 * "CLSID:" references to a registry lookup made on each call, and looks up other names in a table
 * that BuildTable fills once from shell folders, existing Office shared folders and Office
 * InstallRoot values. Table keys must be lower case, because the text is lower-cased before the
 * lookup. A folder that cannot be determined gets no entry, so its macro fails to expand.
 */
#include "install/script/path_macros.h"

#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "framework/unique_handle.h"
#include "install/script/shell_folder_names.h"

namespace install {
namespace {

using MacroTable = std::map<std::wstring, std::wstring>;

// Beyond the script's folder names (install/shell_folder_names.h), which are macros too.
const ShellFolderName kMacroOnlyFolders[] = {
    {L"common_startmenu", CSIDL_COMMON_STARTMENU},
    {L"common_programs", CSIDL_COMMON_PROGRAMS},
    {L"common_startup", CSIDL_COMMON_STARTUP},
    {L"common_desktopdirectory", CSIDL_COMMON_DESKTOPDIRECTORY},
    {L"common_documents", CSIDL_COMMON_DOCUMENTS},
    {L"common_appdata", CSIDL_COMMON_APPDATA},
    {L"system", CSIDL_SYSTEM},
    {L"system(x86)", CSIDL_SYSTEM},
    {L"system(x64)", CSIDL_SYSTEM},
    {L"programfiles", CSIDL_PROGRAM_FILES},
    {L"programfiles(x86)", CSIDL_PROGRAM_FILES},
    {L"commonfiles", CSIDL_PROGRAM_FILES_COMMON},
    {L"commonfiles(x86)", CSIDL_PROGRAM_FILES_COMMON},
};

// Pairs a folder below "Microsoft Shared" with the macro that names it; BuildTable enters the pair
// only when the folder exists.
struct OfficeShared {
    const wchar_t* folder;
    const wchar_t* macro;
};
const OfficeShared kOfficeShared[] = {
    {L"OFFICE9", L"%office2000commdir%"},  {L"OFFICE10", L"%office2002commdir%"},
    {L"OFFICE11", L"%office2003commdir%"}, {L"OFFICE12", L"%office2007commdir%"},
    {L"OFFICE14", L"%office2010commdir%"}, {L"OFFICE15", L"%office2013commdir%"},
};

struct OfficeApplication {
    const wchar_t* word;  // in the macro name
    const wchar_t* key;   // below the version key
};
const OfficeApplication kOfficeApplications[] = {
    {L"office", L"Common"},       {L"word", L"Word"},         {L"access", L"Access"},
    {L"excel", L"Excel"},         {L"outlook", L"Outlook"},   {L"powerpoint", L"PowerPoint"},
    {L"groove", L"Groove"},       {L"infopath", L"InfoPath"}, {L"onenote", L"OneNote"},
    {L"publisher", L"Publisher"}, {L"visio", L"Visio"},
};

struct OfficeRow {
    std::wstring macro;
    // Below HKEY_LOCAL_MACHINE; its "Path" value holds the folder.
    std::wstring key;
    // Selects the registry view, since the 32-bit and 64-bit rows of one release share the same
    // key path.
    bool view64;
};

// The 88 InstallRoot rows, in table order.
std::vector<OfficeRow> OfficeInstallRows() {
    // Eleven applications with five older releases give 55 rows, and the three later loops add 11
    // each, which makes 88. For example, Word with 2003 gives "%word2003dir%", read from
    // SOFTWARE\Microsoft\Office\11.0\Word\InstallRoot.
    struct Release {
        const wchar_t* year;
        const wchar_t* version;
    };
    const Release older[] = {
        {L"2000", L"9.0"}, {L"2002", L"10.0"}, {L"2003", L"11.0"}, {L"2007", L"12.0"}, {L"2010", L"14.0"}};
    auto key = [](const wchar_t* version, const wchar_t* application) {
        return std::wstring(L"SOFTWARE\\Microsoft\\Office\\") + version + L"\\" + application +
               L"\\InstallRoot";
    };
    std::vector<OfficeRow> rows;
    for (const OfficeApplication& application : kOfficeApplications)
        for (const Release& release : older)
            rows.push_back({std::wstring(L"%") + application.word + release.year + L"dir%",
                            key(release.version, application.key), false});
    for (const OfficeApplication& application : kOfficeApplications) {
        // This one name carries "x64" before the year, unlike its siblings.
        std::wstring macro = std::wstring(application.word) == L"powerpoint"
                                 ? L"%powerpointx642010dir%"
                                 : std::wstring(L"%") + application.word + L"2010x64dir%";
        rows.push_back({macro, key(L"14.0", application.key), true});
    }
    for (const OfficeApplication& application : kOfficeApplications)
        rows.push_back(
            {std::wstring(L"%") + application.word + L"2013dir%", key(L"15.0", application.key), false});
    for (const OfficeApplication& application : kOfficeApplications)
        rows.push_back(
            {std::wstring(L"%") + application.word + L"2013x64dir%", key(L"15.0", application.key), true});
    return rows;
}

// True only for a 32-bit process on 64-bit Windows. A failed query counts as false.
bool IsWow64() {
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix) {
    // The length test must come first; without it a shorter text would put the pointer before its
    // start.
    return text.size() >= suffix.size() &&
           ::StrCmpIW(text.c_str() + text.size() - suffix.size(), suffix.c_str()) == 0;
}

// REG_SZ or REG_EXPAND_SZ, not expanded; empty when missing.
std::wstring ReadPathValue(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view,
                           DWORD maxBytes) {
    fw::UniqueHkey handle;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, handle.put()) != ERROR_SUCCESS)
        return {};
    // The buffer has one character more than the query may fill, so the text stays terminated even
    // if the stored value has no terminator. With 4096 bytes that is 2049 characters.
    std::wstring data(maxBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = maxBytes, type = 0;
    // A value larger than maxBytes makes the query fail and so reads as missing, not as a cut-off
    // path.
    if (::RegQueryValueExW(handle.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) !=
        ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    // Cuts at the first null within the returned size, which drops the stored terminator and
    // anything after it.
    data.resize(wcsnlen(data.c_str(), size / sizeof(wchar_t)));
    return data;
}

MacroTable BuildTable() {
    MacroTable table;
    wchar_t path[MAX_PATH];
    // The path is cut to its root, so with Windows in C:\Windows this macro gives "C:\", including
    // the backslash.
    if (::GetWindowsDirectoryW(path, MAX_PATH) && ::PathStripToRootW(path)) table[L"systemroot"] = path;

    const auto store = [&](const ShellFolderName& folder) {
        // A folder the shell does not know on this machine is left out; FALSE keeps the call from
        // creating it.
        if (::SHGetSpecialFolderPathW(nullptr, path, folder.csidl, FALSE)) table[folder.name] = path;
    };
    for (const ShellFolderName& folder : kScriptFolderNames) store(folder);
    for (const ShellFolderName& folder : kMacroOnlyFolders) store(folder);

    // Under WOW64 the shell gives the 32-bit folder, so the native one is derived by cutting the
    // suffix: "C:\Program Files (x86)" becomes "C:\Program Files". In other processes, or without
    // the suffix, the four x64 names below are not entered.
    if (IsWow64() && ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES, FALSE)) {
        std::wstring programFiles = path;
        const std::wstring suffix = L" (x86)";
        if (EndsWithNoCase(programFiles, suffix)) {
            programFiles.resize(programFiles.size() - suffix.size());
            table[L"programfiles(x64)"] = programFiles;
            const std::wstring commonFiles = programFiles + L"\\Common Files";
            table[L"commonfiles(x64)"] = commonFiles;
            table[L"%office2010x64sharedir%"] = commonFiles + L"\\Microsoft Shared";
            table[L"%office2013x64sharedir%"] = commonFiles + L"\\Microsoft Shared";
        }
    }

    if (::SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES_COMMON, FALSE)) {
        for (const OfficeShared& shared : kOfficeShared) {
            const std::wstring folder = std::wstring(path) + L"\\Microsoft Shared\\" + shared.folder;
            if (::PathIsDirectoryW(folder.c_str())) table[shared.macro] = folder;
        }
    }

    for (const OfficeRow& row : OfficeInstallRows()) {
        // The view is given explicitly, so the result does not depend on whether this process is
        // 32-bit or 64-bit.
        std::wstring folder = ReadPathValue(HKEY_LOCAL_MACHINE, row.key, L"Path",
                                            row.view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY, 4096);
        if (folder.empty()) continue;
        // "C:\Office\" is stored as "C:\Office". A value of just one backslash becomes empty here,
        // which is why emptiness is tested again.
        if (folder.back() == L'\\') folder.pop_back();
        if (!folder.empty()) table[row.macro] = folder;
    }
    return table;
}

// Reads the default value of the class's InprocServer32 key in the wanted view and keeps the
// folder part. The text is changed only on success.
bool ExpandClassReference(std::wstring& text, bool want64) {
    // Position 6 is the first character after "CLSID:", so the braces stay part of the key name.
    const std::wstring key = L"CLSID\\" + text.substr(6) + L"\\InprocServer32";
    if (key.size() >= 520) return false;
    std::wstring server = ReadPathValue(HKEY_CLASSES_ROOT, key, nullptr,
                                        want64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY, 520 * sizeof(wchar_t));
    size_t slash = server.find_last_of(L'\\');
    // Covers both a missing registration, which reads as empty, and a server given as a bare file
    // name.
    if (slash == std::wstring::npos) return false;
    // The backslash is kept, unlike in the Office folders: "C:\a\b.dll" gives "C:\a\".
    text = server.substr(0, slash + 1);
    return true;
}

}  // namespace

const std::map<std::wstring, std::wstring>& FolderMacroTable() {
    static const MacroTable table = BuildTable();
    return table;
}

bool ExpandFolderMacro(std::wstring& text, bool want64) {
    if (text.empty()) return false;
    // A class reference returns here in either case and is never looked up in the table.
    if (text.size() >= 6 && ::StrCmpNIW(text.c_str(), L"CLSID:", 6) == 0)
        return ExpandClassReference(text, want64);

    const MacroTable& table = FolderMacroTable();
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    // The swap is needed only under WOW64, where the plain names hold the 32-bit folders. If
    // BuildTable could not derive the x64 folder, the lookup then fails and does not fall back to
    // the 32-bit one.
    if (want64 && IsWow64()) {
        // Only the bare names: "programfiles(x86)" keeps naming the 32-bit folder.
        if (text == L"programfiles")
            text = L"programfiles(x64)";
        else if (text == L"commonfiles")
            text = L"commonfiles(x64)";
    }
    auto found = table.find(text);
    if (found == table.end()) return false;
    text = found->second;
    return true;
}

}  // namespace install
