/*
 * Makes the files on disk that the report tests read: scratch folders, modules with chosen string
 * resources and plain text files. A test asks ScratchFolder::Make for a path, which creates the
 * parent folders, and hands that path to one of the writers, which do not create folders
 * themselves.
 */
#include "test_files.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // The process id separates test programs running side by side, and the atomic counter
    // separates folders made within one of them.
    static LONG counter = 0;
    path_ = std::wstring(temp) + L"report_test_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(::InterlockedIncrement(&counter));
    ::SHCreateDirectoryExW(nullptr, path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    // pFrom is a list of paths ended by an empty one, so it needs two terminators: this one and
    // the one c_str() adds.
    std::wstring from = path_ + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

std::wstring ScratchFolder::Make(const std::wstring& relative) const {
    std::wstring full = path_ + L"\\" + relative;
    std::wstring folder = full;
    ::PathRemoveFileSpecW(&folder[0]);
    // PathRemoveFileSpecW cuts the text by writing a null into the buffer, which leaves the
    // string's own length unchanged until this resize.
    folder.resize(wcslen(folder.c_str()));
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return full;
}

bool WriteSettingsModule(const std::wstring& path, const std::map<UINT, std::wstring>& strings) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!::CopyFileW(self, path.c_str(), FALSE)) return false;
    // String resources live in blocks of 16, block n + 1 holding ids 16n to 16n + 15, each a
    // length-prefixed UTF-16 text.
    std::map<UINT, std::vector<std::wstring>> blocks;
    for (const auto& [id, text] : strings) {
        // Id 1001 goes to block 1001 / 16 + 1 = 63, at position 1001 % 16 = 9.
        auto& block = blocks[id / 16 + 1];
        // A block must hold 16 texts, so ids that were not given stay as empty ones. Repeating the
        // resize for a later id in the block changes nothing.
        block.resize(16);
        block[id % 16] = text;
    }
    HANDLE update = ::BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update) return false;
    for (const auto& [number, texts] : blocks) {
        std::vector<WORD> data;
        for (const std::wstring& text : texts) {
            // No terminator follows the text, and an empty text is a single zero word.
            data.push_back(static_cast<WORD>(text.size()));
            data.insert(data.end(), text.begin(), text.end());
        }
        if (!::UpdateResourceW(update, RT_STRING, MAKEINTRESOURCEW(number),
                               MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), data.data(),
                               static_cast<DWORD>(data.size() * sizeof(WORD)))) {
            ::EndUpdateResourceW(update, TRUE);
            return false;
        }
    }
    // The queued blocks are written to the file here, so this call can still fail. The TRUE in the
    // error path above discards them instead.
    return ::EndUpdateResourceW(update, FALSE) != FALSE;
}

bool WriteTextFile(const std::wstring& path, const std::string& utf8) {
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
              written == utf8.size();
    ::CloseHandle(file);
    return ok;
}
