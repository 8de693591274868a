/*
 * Saves and loads the UTF-16 text files in which a switch keeps its records. Saving goes through a
 * temporary file and a rename, so a reader finds either the old content or the full new one.
 * Loading takes the whole file into memory, cuts it at "\r\n" and hands the lines over only once
 * all of them have passed. The path check is separate: the journal code applies it to the item of
 * each entry.
 */
#include "install/switch/staging_text.h"

#include <windows.h>

#include "framework/unique_handle.h"
#include "install/archive/item_path.h"

namespace install {
namespace {

// The limit is 67,108,864 bytes, which also keeps the size within the DWORD that the single
// ReadFile call takes.
constexpr LONGLONG kMaxRecordFileBytes = 64 << 20;

bool ReadWholeFile(const std::wstring& path, std::wstring& text) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxRecordFileBytes || size.QuadPart % 2)
        return false;
    std::wstring content(static_cast<size_t>(size.QuadPart / 2), L'\0');
    DWORD read = 0;
    if (!content.empty() &&
        (!::ReadFile(file.get(), &content[0], static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
         read != size.QuadPart))
        return false;
    // The mark must go before the text is split: left in, it would stick to the first line and the
    // journal's header would not match.
    if (!content.empty() && content[0] == L'\xFEFF') content.erase(0, 1);
    text.swap(content);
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
    // The block above has closed the handle by now. It was opened without sharing, so a rename
    // while it was open would fail.
    if (::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(temporary.c_str());
    return false;
}

bool ReadRecordLines(const std::wstring& path, bool allowTornTail, std::vector<std::wstring>& lines) {
    std::wstring text;
    if (!ReadWholeFile(path, text)) return false;
    std::vector<std::wstring> read;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            // For "a\r\nbc" the tail is "bc", dropped or refused as the caller chose. A tail
            // longer than 1024 characters is refused either way, because no record cut short can
            // be that long.
            if (!allowTornTail || text.size() - start > kMaxRecordLine) return false;
            break;
        }
        if (end - start > kMaxRecordLine) return false;
        read.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.swap(read);
    return true;
}

bool IsStoredItemPath(const std::wstring& item) {
    // The empty test comes first because back() needs at least one character.
    if (item.empty() || item.size() >= MAX_PATH || item.back() == L'\\') return false;
    if (item.find(L'/') != std::wstring::npos || item.find(L"\\\\") != std::wstring::npos) return false;
    for (const wchar_t c : item)
        if (c < L' ') return false;
    return IsContainedItemPath(item);
}

}  // namespace install
