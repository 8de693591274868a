// The browser half of launch.h: web pages in the user's browser, at medium integrity.
#include <windows.h>

#include <sddl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "config/app_paths.h"
#include "config/installer_config.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "system/launch.h"
#include "system/os_version.h"

namespace sys {
namespace {

constexpr size_t kMaxMediumCommand = 520;
constexpr wchar_t kMediumIntegritySid[] = L"S-1-16-8192";

// A REG_SZ default (or named) value shorter than 260 bytes, as the browser lookups want it.
std::wstring ReadShortText(HKEY root, const std::wstring& key, const wchar_t* value) {
    wchar_t data[130] = {};
    // One wchar_t is held back from the zeroed buffer, so 258 of its 260 bytes are offered and
    // data stays zero-ended. A longer value makes RegGetValueW fail and reads as empty, like a
    // missing one.
    DWORD size = sizeof(data) - sizeof(wchar_t);
    if (::RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return {};
    return data;
}

// A quote inside the address would end the quoted argument early and let the rest of the
// address pass as further browser arguments.
std::wstring QuoteSafeUrl(const std::wstring& url) {
    std::wstring safe;
    for (wchar_t c : url) {
        if (c == L'"')
            safe += L"%22";
        else
            safe += c;
    }
    return safe;
}

// Keeps only the program part of a registered command and appends the address itself: "C:\b.exe"
// -x "%1" becomes "C:\b.exe" "address". An empty browser means the lookup found nothing, and
// OpenUrl goes on to its next candidate.
bool LaunchBrowser(const std::wstring& browser, const std::wstring& url, bool quoteUrl) {
    if (browser.empty()) return false;
    const std::wstring command = BrowserFromCommand(browser) + (quoteUrl ? L" \"" + url + L"\"" : L" " + url);
    return LaunchAtMediumIntegrity(command);
}

// A null token starts the program with this process's own token. No application name is passed, so
// Windows takes the program from the command line, and a path with spaces has to arrive in quotes.
bool CreateProcessDetached(HANDLE token, std::wstring commandLine) {
    // CreateProcessW may write into the command line, so it gets a private, zero-ended copy.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {sizeof(startup)};
    fw::UniqueProcessInformation started;
    const BOOL created = token ? ::CreateProcessAsUserW(token, nullptr, writable.data(), nullptr, nullptr,
                                                        FALSE, 0, nullptr, nullptr, &startup, started.put())
                               : ::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0,
                                                  nullptr, nullptr, &startup, started.put());
    return created != FALSE;
}

}  // namespace

bool LaunchAtMediumIntegrity(const std::wstring& commandLine) {
    // The limit counts the whole command line, browser and address together; 519 characters is the
    // longest accepted.
    if (commandLine.size() >= kMaxMediumCommand) return false;
    std::wstring lower = commandLine;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    bool started = false;
    if (lower.find(L"firefox") != std::wstring::npos) {
        started = CreateProcessDetached(nullptr, commandLine);
    } else {
        fw::UniqueHandleNull own, medium;
        PSID sid = nullptr;
        // The label is set on a duplicate, since changing the process's own token would lower this
        // program too. The access mask of 0 gives the duplicate the same rights as own, so the
        // rights opened here must cover both SetTokenInformation and CreateProcessAsUserW. If a
        // step fails, started stays false.
        if (::OpenProcessToken(::GetCurrentProcess(),
                               TOKEN_ADJUST_DEFAULT | TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY,
                               own.put()) &&
            ::DuplicateTokenEx(own.get(), 0, nullptr, SecurityImpersonation, TokenPrimary, medium.put()) &&
            ::ConvertStringSidToSidW(kMediumIntegritySid, &sid)) {
            // The label only points at the SID, so the SID must stay allocated until
            // SetTokenInformation has returned.
            fw::UniqueLocal sidOwner(sid);
            TOKEN_MANDATORY_LABEL label = {};
            label.Label.Attributes = SE_GROUP_INTEGRITY;
            label.Label.Sid = sid;
            if (::SetTokenInformation(medium.get(), TokenIntegrityLevel, &label,
                                      sizeof(label) + ::GetLengthSid(sid)))
                started = CreateProcessDetached(medium.get(), commandLine);
        }
    }
    fw::LogStep(L"medium-integrity launch %ls: %ls", commandLine.c_str(), started ? L"started" : L"failed");
    return started;
}

bool OpenUrl(const std::wstring& url) {
    // Before Vista there are no integrity levels to lower, so the shell opens the address.
    // ShellExecuteW reports success with a value above 32.
    if (!IsVistaOrLater()) {
        auto result = reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        fw::LogStep(L"open url %ls: %ld", url.c_str(), static_cast<long>(result));
        return result > 32;
    }
    const std::wstring safeUrl = QuoteSafeUrl(url);
    const std::wstring progId = ReadShortText(
        HKEY_CURRENT_USER,
        L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice", L"Progid");
    // The user's own choice comes first, then the general http command, then Internet Explorer,
    // each tried only if the one before did not start.
    if (!progId.empty() &&
        LaunchBrowser(ReadShortText(HKEY_CLASSES_ROOT, progId + L"\\shell\\open\\command", nullptr), safeUrl,
                      true))
        return true;
    if (LaunchBrowser(ReadShortText(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", nullptr), safeUrl,
                      false))
        return true;
    const std::wstring explorer = FindAppPath(L"IEXPLORE.EXE");
    // A found path is quoted so that BrowserFromCommand keeps it whole despite spaces. An empty
    // one stays empty, as a bare pair of quotes would get past LaunchBrowser's check.
    if (LaunchBrowser(explorer.empty() ? explorer : L"\"" + explorer + L"\"", safeUrl, true)) return true;
    fw::LogStep(L"open url %ls: no browser started", url.c_str());
    return false;
}

void OpenDownloadPage() {
    std::wstring folder = config::ReadRegisteredSuiteFolder();
    if (folder.empty()) return;
    if (folder.back() != L'\\') folder += L'\\';
    const std::wstring file = folder + L"config.ini";
    wchar_t language[129] = {}, channel[129] = {};
    ::GetPrivateProfileStringW(L"UI", L"language", L"", language, ARRAYSIZE(language), file.c_str());
    ::GetPrivateProfileStringW(L"UI", L"channel", L"", channel, ARRAYSIZE(channel), file.c_str());
    if (!*language || !*channel) {
        fw::LogStep(L"download page: language or channel missing in %ls", file.c_str());
        return;
    }
    ::CharLowerW(channel);
    // The maker's web site is configuration (FILE 502), like every other address.
    const std::wstring base = config::Config().texts.GetValue(L"default", L"download_base", L"");
    if (base.empty()) return;
    // No slash is added after base, which has to bring its own: language en and channel Free give
    // base followed by en/free/.
    const std::wstring address = base + language + L"/" + channel + L"/";
    auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"Open", address.c_str(), nullptr, nullptr, SW_SHOW));
    fw::LogStep(L"download page %ls: %ld", address.c_str(), static_cast<long>(result));
}

}  // namespace sys
