/*
 * Turns the plan of a switch into text lines and back, and keeps a second, growing file of what
 * happened during the switch. The journal is written in one piece and read strictly: each line is
 * parsed, then the whole is checked before the caller's journal is touched. The swap records refer
 * to journal entries by index, so they can be read only against the journal they were written for,
 * with its entries in the same order. The writer must be opened before it can append, and each
 * append reaches the disk before it reports success.
 */
#include "install/switch/swap_journal.h"

#include <windows.h>

#include <cwchar>
#include <set>

#include "install/lower_case.h"
#include "install/switch/engine_files.h"
#include "install/switch/folder_tree.h"
#include "install/switch/staging_text.h"

namespace install {
namespace {

constexpr wchar_t kJournalHeader[] = L"TarvoInstallJournal 1";

// rest is set only on a match, so the callers can try one prefix after another with the same
// variable.
bool StartsWith(const std::wstring& line, const wchar_t* prefix, std::wstring& rest) {
    const size_t length = std::wcslen(prefix);
    if (line.compare(0, length, prefix) != 0) return false;
    rest = line.substr(length);
    return true;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A decimal number of at most digits digits up to the next blank (or the end); pos then
// points past that blank.
bool ParseDecimal(const std::wstring& text, size_t& pos, size_t maxDigits, uint64_t& value) {
    const size_t start = pos;
    value = 0;
    // Stopping at maxDigits keeps the value from overflowing: 19 nines still fit in 64 bits. A
    // longer number leaves pos on a digit, which the next check refuses. For "12 AB" the value is
    // 12 and pos ends at 3, on the "A".
    while (pos < text.size() && IsDigit(text[pos]) && pos - start < maxDigits)
        value = value * 10 + static_cast<uint64_t>(text[pos++] - L'0');
    if (pos == start || (pos < text.size() && text[pos] != L' ')) return false;
    if (pos < text.size()) ++pos;
    return true;
}

// Exactly eight hexadecimal digits and a blank.
bool ParseCrc(const std::wstring& text, size_t& pos, uint32_t& crc) {
    if (text.size() < pos + 9 || text[pos + 8] != L' ') return false;
    crc = 0;
    for (size_t i = 0; i < 8; ++i) {
        const wchar_t c = text[pos + i];
        // Only capital letters pass, as "%08X" writes them. Each digit shifts the earlier ones up
        // by four bits: "0000001F" gives 1, then 1 * 16 + 15 = 31.
        const int digit = IsDigit(c) ? c - L'0' : (c >= L'A' && c <= L'F') ? c - L'A' + 10 : -1;
        if (digit < 0) return false;
        crc = (crc << 4) | static_cast<uint32_t>(digit);
    }
    pos += 9;
    return true;
}

bool ParseEntry(const std::wstring& line, JournalEntry& entry) {
    std::wstring rest;
    if (StartsWith(line, L"put ", rest)) {
        size_t pos = 0;
        // For "put 300 0000001F bd\a.dll" the size is 300 and the CRC 31; the rest of the line is
        // the item, so blanks in a path survive. An empty item gets through here and is refused
        // later by IsWellFormed.
        if (!ParseDecimal(rest, pos, 19, entry.size) || pos >= rest.size() || !ParseCrc(rest, pos, entry.crc))
            return false;
        entry.item = rest.substr(pos);
    } else if (StartsWith(line, L"restart ", rest)) {
        entry.atRestart = true;
        entry.item = rest;
    } else if (StartsWith(line, L"remove ", rest)) {
        entry.incoming = false;
        entry.item = rest;
    } else {
        return false;
    }
    return true;
}

// A deferred file: a "Tar*.tmp" name (FreshTempNameIn) in the folder of its target.
bool IsBesideTarget(const std::wstring& staged, const std::wstring& target) {
    const std::wstring folder = FolderOf(target);
    // The length test comes first: it guarantees a character at folder.size() and at least one
    // after it. The folder is compared without regard to case. The name may then hold no
    // separator, colon or "..", so the record cannot point into another folder or at a stream.
    if (staged.size() <= folder.size() + 1 || Lower(staged.substr(0, folder.size())) != Lower(folder) ||
        staged[folder.size()] != L'\\')
        return false;
    const std::wstring name = staged.substr(folder.size() + 1);
    return IsFreshTempName(name) && name.find_first_of(L"\\/:") == std::wstring::npos &&
           name.find(L"..") == std::wstring::npos;
}

}  // namespace

bool IsWellFormed(const SwapJournal& journal) {
    if ((journal.incomingFolder != L"new" && journal.incomingFolder != L"previous") ||
        journal.entries.empty())
        return false;
    // Items are compared in lower case because Windows takes "bd\A.dll" and "BD\a.dll" for the
    // same file, and two entries for one file would work against each other.
    std::set<std::wstring> seen;
    for (const JournalEntry& entry : journal.entries) {
        // The journal names paths that are renamed with the installer's rights.
        if (!IsStoredItemPath(entry.item) || !seen.insert(Lower(entry.item)).second) return false;
        // Only a rollback's kept file is renamed at the restart from where it lies, unread.
        if (entry.atRestart && journal.incomingFolder != L"previous") return false;
    }
    return true;
}

bool WriteJournal(const std::wstring& path, const SwapJournal& journal) {
    std::wstring text = std::wstring(kJournalHeader) + L"\r\nincoming " + journal.incomingFolder + L"\r\n";
    for (const JournalEntry& entry : journal.entries) {
        // This test must come before the one for incoming, which is true for such an entry too;
        // otherwise it would be written as a "put" with a size and CRC nobody knows.
        if (entry.atRestart) {
            text += L"restart " + entry.item + L"\r\n";
        } else if (entry.incoming) {
            // The longest head has 4 + 20 + 1 + 8 + 1 = 34 characters and the closing null, so 48
            // is enough.
            wchar_t head[48];
            std::swprintf(head, 48, L"put %llu %08X ", static_cast<unsigned long long>(entry.size),
                          static_cast<unsigned>(entry.crc));
            text += head + entry.item + L"\r\n";
        } else {
            text += L"remove " + entry.item + L"\r\n";
        }
    }
    return WriteTextWhole(path, text);
}

bool ReadJournal(const std::wstring& path, SwapJournal& journal) {
    std::vector<std::wstring> lines;
    // Three lines are the least: the header, the incoming folder and one entry. No torn tail is
    // allowed, since the journal gets its name only when it is complete.
    if (!ReadRecordLines(path, false, lines) || lines.size() < 3 || lines[0] != kJournalHeader) return false;
    SwapJournal read;
    std::wstring rest;
    if (!StartsWith(lines[1], L"incoming ", rest)) return false;
    read.incomingFolder = rest;
    for (size_t i = 2; i < lines.size(); ++i) {
        JournalEntry entry;
        if (!ParseEntry(lines[i], entry)) return false;
        read.entries.push_back(entry);
    }
    if (!IsWellFormed(read)) return false;
    journal = read;
    return true;
}

bool ReadSwapRecords(const std::wstring& path, const SwapJournal& journal, const std::wstring& engineRoot,
                     SwapRecords& records) {
    // The records are filled line by line, so after a false return they may hold a part of the
    // file and must not be used.
    records = SwapRecords();
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND)
        return true;
    std::vector<std::wstring> lines;
    if (!ReadRecordLines(path, true, lines)) return false;
    std::wstring rest;
    for (const std::wstring& line : lines) {
        size_t pos = 0;
        uint64_t index = 0;
        if (line == L"rollback") {
            records.rollingBack = true;
        } else if (StartsWith(line, L"swapped ", rest)) {
            // The index is checked but not kept: such a line adds nothing to the records, yet a
            // bad one still refuses the file.
            if (!ParseDecimal(rest, pos, 9, index) || pos != rest.size() || index >= journal.entries.size())
                return false;
        } else if (StartsWith(line, L"deferred ", rest)) {
            // Only an entry that brings a file in can have one staged beside its target. A second
            // record for the same index is refused below, because emplace does not replace the
            // first.
            if (!ParseDecimal(rest, pos, 9, index) || index >= journal.entries.size() ||
                !journal.entries[index].incoming)
                return false;
            const std::wstring staged = rest.substr(pos);
            if (!IsBesideTarget(staged, engineRoot + L"\\" + journal.entries[index].item) ||
                !records.deferred.emplace(static_cast<size_t>(index), staged).second)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool CSwapRecordWriter::Open(const std::wstring& path) {
    // OPEN_ALWAYS keeps what an earlier run wrote. Moving by zero from the end sets the append
    // position and returns the file's length in one call.
    file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end = {};
    if (!file_ || !::SetFilePointerEx(file_.get(), end, &end, FILE_END)) {
        file_.reset();
        return false;
    }
    // Length zero means a new file, which needs the byte-order mark once; later openings must not
    // put another in the middle.
    if (end.QuadPart == 0 && !Append(L"\xFEFF")) return false;
    return true;
}

// Writes exactly what it is given: the caller supplies the "\r\n", without which the reader takes
// the record for a torn one.
bool CSwapRecordWriter::Append(const std::wstring& line) {
    if (!file_) return false;
    const DWORD bytes = static_cast<DWORD>(line.size() * sizeof(wchar_t));
    DWORD written = 0;
    return ::WriteFile(file_.get(), line.data(), bytes, &written, nullptr) && written == bytes &&
           ::FlushFileBuffers(file_.get());
}

bool CSwapRecordWriter::Deferred(size_t index, const std::wstring& stagedBeside) {
    return Append(L"deferred " + std::to_wstring(index) + L" " + stagedBeside + L"\r\n");
}

bool CSwapRecordWriter::RollingBack() { return Append(L"rollback\r\n"); }

}  // namespace install
