#include "journal.h"

#include <cwchar>

namespace suite {
namespace {

// Named in the global namespace so the services and the desktop programs share it.
constexpr wchar_t kJournalMutex[] = L"Global\\TarvoDemoSuiteJournal";
constexpr DWORD kJournalLockWaitMs = 10000;

std::wstring Quoted(const std::wstring& value) {
    if (!value.empty() && value.find_first_of(L" \t\"\\") == std::wstring::npos) return value;
    std::wstring text = L"\"";
    for (wchar_t c : value) {
        if (c == L'"' || c == L'\\') text += L'\\';
        text += c;
    }
    return text + L"\"";
}

std::string Utf8(const std::wstring& text) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr,
                              nullptr);
    return out;
}

}  // namespace

std::wstring SuiteFolderOf(HMODULE module, int folderDepth) {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder = path;
    for (int level = 0; level <= folderDepth; ++level) {
        size_t slash = folder.find_last_of(L'\\');
        if (slash == std::wstring::npos) return {};
        folder.resize(slash);
    }
    return folder;
}

void JournalEvent(const std::wstring& suiteFolder, const wchar_t* component, const wchar_t* event,
                  const JournalFields& fields) {
    std::wstring line = std::wstring(component) + L" " + event;
    for (const auto& field : fields) line += L" " + field.first + L"=" + Quoted(field.second);
    const std::string bytes = Utf8(line) + "\n";
    const std::wstring path = suiteFolder + L"\\journal.log";
    // Under Wine an append-only handle finds the end of the file and then writes there, in two
    // steps: two stand-ins appending at once can write over each other's entries. One mutex that
    // every stand-in shares makes finding the end and writing one step. A holder that died
    // leaves it abandoned, which still grants it; a holder that hangs costs at most the bound.
    HANDLE lock = ::CreateMutexW(nullptr, FALSE, kJournalMutex);
    const DWORD waited = lock ? ::WaitForSingleObject(lock, kJournalLockWaitMs) : WAIT_FAILED;
    const bool locked = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER end = {};
        DWORD written = 0;
        if (::SetFilePointerEx(file, end, nullptr, FILE_END))
            ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    if (locked) ::ReleaseMutex(lock);
    if (lock) ::CloseHandle(lock);
}

std::wstring Number(unsigned long value) {
    wchar_t text[16];
    _snwprintf(text, 16, L"%lu", value);
    text[15] = L'\0';
    return text;
}

}  // namespace suite
