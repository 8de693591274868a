#include "install/switch/swap_journal.h"

#include <windows.h>

#include <cwchar>
#include <sstream>

#include "framework/unique_handle.h"
#include "install/archive/item_path.h"

namespace install {
namespace {

constexpr wchar_t kJournalHeader[] = L"TarvoInstallJournal 1";
constexpr wchar_t kManifestHeader[] = L"TarvoInstallSet 1";

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool StartsWith(const std::wstring& line, const wchar_t* prefix, std::wstring& rest) {
    const size_t length = std::wcslen(prefix);
    if (line.compare(0, length, prefix) != 0) return false;
    rest = line.substr(length);
    return true;
}

}  // namespace

bool WriteTextWhole(const std::wstring& path, const std::wstring& text) {
    const std::wstring temporary = path + L".tmp";
    {
        fw::UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        const std::wstring content = L"\xFEFF" + text;
        const DWORD bytes = static_cast<DWORD>(content.size() * sizeof(wchar_t));
        DWORD written = 0;
        if (!::WriteFile(file.get(), content.data(), bytes, &written, nullptr) || written != bytes ||
            !::FlushFileBuffers(file.get())) {
            file.reset();
            ::DeleteFileW(temporary.c_str());
            return false;
        }
    }
    if (::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(temporary.c_str());
    return false;
}

bool ReadText(const std::wstring& path, std::wstring& text) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20) || size.QuadPart % 2) return false;
    std::wstring content(static_cast<size_t>(size.QuadPart / 2), L'\0');
    DWORD read = 0;
    if (!content.empty() &&
        (!::ReadFile(file.get(), &content[0], static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
         read != size.QuadPart))
        return false;
    if (!content.empty() && content[0] == L'\xFEFF') content.erase(0, 1);
    text = content;
    return true;
}

bool WriteJournal(const std::wstring& path, const SwapJournal& journal) {
    std::wostringstream text;
    text << kJournalHeader << L"\r\nincoming " << journal.incomingFolder << L"\r\n";
    for (const JournalEntry& entry : journal.entries) {
        if (entry.incoming) {
            wchar_t crc[16];
            std::swprintf(crc, 16, L"%08X", static_cast<unsigned>(entry.crc));
            text << L"put " << entry.size << L" " << crc << L" " << entry.item << L"\r\n";
        } else {
            text << L"remove " << entry.item << L"\r\n";
        }
    }
    return WriteTextWhole(path, text.str());
}

bool ReadJournal(const std::wstring& path, SwapJournal& journal) {
    std::wstring text;
    if (!ReadText(path, text)) return false;
    const std::vector<std::wstring> lines = Lines(text);
    if (lines.size() < 2 || lines[0] != kJournalHeader) return false;
    SwapJournal read;
    std::wstring rest;
    if (!StartsWith(lines[1], L"incoming ", rest) || rest.empty()) return false;
    read.incomingFolder = rest;
    for (size_t i = 2; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        JournalEntry entry;
        if (StartsWith(lines[i], L"put ", rest)) {
            unsigned long long size = 0;
            unsigned crc = 0;
            int consumed = 0;
            if (std::swscanf(rest.c_str(), L"%llu %8X %n", &size, &crc, &consumed) < 2 || consumed <= 0)
                return false;
            entry.size = size;
            entry.crc = crc;
            entry.item = rest.substr(static_cast<size_t>(consumed));
        } else if (StartsWith(lines[i], L"remove ", rest)) {
            entry.incoming = false;
            entry.item = rest;
        } else {
            return false;
        }
        // The journal names paths that are renamed with the installer's rights.
        if (!IsContainedItemPath(entry.item)) return false;
        read.entries.push_back(entry);
    }
    journal = read;
    return true;
}

SwapProgress ReadProgress(const std::wstring& path, size_t entryCount) {
    SwapProgress progress;
    progress.swapped.assign(entryCount, false);
    std::wstring text;
    if (!ReadText(path, text)) return progress;
    std::wstring rest;
    for (const std::wstring& line : Lines(text)) {
        wchar_t* end = nullptr;
        if (StartsWith(line, L"swapped ", rest)) {
            const unsigned long index = std::wcstoul(rest.c_str(), &end, 10);
            if (index < entryCount) progress.swapped[index] = true;
        } else if (StartsWith(line, L"deferred ", rest)) {
            const unsigned long index = std::wcstoul(rest.c_str(), &end, 10);
            if (index < entryCount && end && *end == L' ') progress.deferred[index] = end + 1;
        }
    }
    return progress;
}

bool CProgressWriter::Open(const std::wstring& path) {
    Close();
    file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return false;
    LARGE_INTEGER end = {};
    ::SetFilePointerEx(file_.get(), end, &end, FILE_END);
    if (end.QuadPart == 0) Append(L"\xFEFF", false);
    return true;
}

void CProgressWriter::Append(const std::wstring& line, bool flush) {
    if (!file_) return;
    DWORD written = 0;
    ::WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written,
                nullptr);
    if (flush) ::FlushFileBuffers(file_.get());
}

void CProgressWriter::Swapped(size_t index) { Append(L"swapped " + std::to_wstring(index) + L"\r\n", false); }

void CProgressWriter::Deferred(size_t index, const std::wstring& stagedBeside) {
    Append(L"deferred " + std::to_wstring(index) + L" " + stagedBeside + L"\r\n", true);
}

void CProgressWriter::Close() {
    if (!file_) return;
    ::FlushFileBuffers(file_.get());
    file_.reset();
}

bool WriteManifest(const std::wstring& path, const SetManifest& manifest) {
    std::wstring text = std::wstring(kManifestHeader) + L"\r\n";
    for (const std::wstring& item : manifest.had) text += L"had " + item + L"\r\n";
    for (const std::wstring& item : manifest.added) text += L"added " + item + L"\r\n";
    return WriteTextWhole(path, text);
}

bool ReadManifest(const std::wstring& path, SetManifest& manifest) {
    std::wstring text;
    if (!ReadText(path, text)) return false;
    const std::vector<std::wstring> lines = Lines(text);
    if (lines.empty() || lines[0] != kManifestHeader) return false;
    SetManifest read;
    std::wstring rest;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (StartsWith(lines[i], L"had ", rest) && IsContainedItemPath(rest))
            read.had.push_back(rest);
        else if (StartsWith(lines[i], L"added ", rest) && IsContainedItemPath(rest))
            read.added.push_back(rest);
        else if (!lines[i].empty())
            return false;
    }
    manifest = read;
    return true;
}

}  // namespace install
