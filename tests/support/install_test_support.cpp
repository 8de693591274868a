/*
 * Builds the surroundings that installer tests run in: temporary folders, 7z archives, modules
 * carrying archives as resources, and a pretend installed suite. Archives are made by running the
 * 7z.exe that sits beside the DLL named in VDB_7Z_DLL, then read back as byte strings that can be
 * patched or embedded. The suite fixture writes to the machine-wide registry and the shared
 * configuration, so its tests must not overlap. Failures inside helpers are mostly reported as
 * test expectations, and the helper carries on.
 */
#include "install_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "config/app_paths.h"
#include "config/installer_config.h"
#include "install/archive/archive_library.h"
#include "install/switch/folder_tree.h"

namespace installtest {
namespace {

// Each byte becomes one UTF-16 unit without decoding, so only ASCII paths are sure to come through
// unchanged.
std::wstring Widen(const char* text) {
    std::wstring out;
    for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

// Bitwise CRC-32 as the 7z format uses it. The term 0u - (crc & 1u) is all ones when the low bit
// is set and 0 otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Little-endian whatever the host: 0x11223344 is stored as 44 33 22 11. The four bytes must
// already exist in the string.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t GetU64(const std::string& bytes, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string Utf16Bytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

}  // namespace

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // The process id separates test runs going on at once, the counter separates folders within
    // one run.
    static unsigned counter = 0;
    path_ = std::wstring(temp) + L"insttest_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(++counter);
    install::CreateComplexDir(path_);
}

TempFolder::~TempFolder() { install::DeleteFolderTree(path_, false); }

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // The path needs a backslash; everything before the last one is created as the parent folder.
    install::CreateComplexDir(path.substr(0, path.find_last_of(L'\\')));
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT_NE returns from this function only, which is why it must return void; the caller goes
    // on after a failure.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened and an empty file both give an empty string, so use FileExists
    // where the difference matters.
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

bool FileExists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring SevenZipDll() {
    const char* unixPath = std::getenv("VDB_7Z_DLL");
    if (!unixPath || !*unixPath) return {};
    // Wine maps Z: to the Unix root by default, so "/opt/7z/7z.dll" becomes "Z:\opt\7z\7z.dll".
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::wstring SevenZipConsole() {
    std::wstring dll = SevenZipDll();
    return dll.empty() ? dll : dll.substr(0, dll.find_last_of(L'\\')) + L"\\7z.exe";
}

int RunSevenZip(const std::wstring& arguments, const std::wstring& folder) {
    // CreateProcessW may write into the command line, so it is built in a modifiable string.
    std::wstring commandLine = L"\"" + SevenZipConsole() + L"\" " + arguments;
    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;  // its chatter stays out of the test output
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          folder.c_str(), &startup, &process))
        return -1;
    // Stays -1 when the tool is stopped after 120 seconds, the same result as a failed start.
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

std::string Make7z(const std::wstring& folder, const std::wstring& extraArguments,
                   const std::wstring& items) {
    // Removed when the function returns, after the archive's bytes have been read into the result.
    TempFolder out;
    const std::wstring archive = out / L"made.7z";
    const int code =
        RunSevenZip(L"a -t7z -ms=on -bd -y " + extraArguments + L" \"" + archive + L"\" " + items, folder);
    EXPECT_EQ(code, 0) << "7z.exe failed";
    return ReadFileBytes(archive);
}

std::string RenameItemInPlainHeader(std::string archive, const std::wstring& from, const std::wstring& to) {
    // Equal lengths keep the header's size and every offset in the archive valid, so only
    // checksums need renewing.
    EXPECT_EQ(from.size(), to.size());
    // The 7z signature header takes 32 bytes, and the offset stored at byte 12 counts from its
    // end: a stored 1000 puts the header at 1032. The names are readable there only if 7-Zip left
    // the header uncompressed (-mhc=off).
    const uint64_t headerOffset = 32 + GetU64(archive, 12);
    const uint64_t headerSize = GetU64(archive, 20);
    std::string header = archive.substr(static_cast<size_t>(headerOffset), static_cast<size_t>(headerSize));
    // 7-Zip stores "/" as the separator; both spellings are tried.
    auto slashed = [](std::wstring s) {
        for (wchar_t& c : s)
            if (c == L'\\') c = L'/';
        return s;
    };
    bool renamed = false;
    for (const auto& [oldName, newName] :
         {std::make_pair(from, to), std::make_pair(slashed(from), slashed(to))}) {
        const std::string needle = Utf16Bytes(oldName);
        for (size_t at = header.find(needle); at != std::string::npos; at = header.find(needle, at + 1)) {
            header.replace(at, needle.size(), Utf16Bytes(newName));
            renamed = true;
        }
    }
    EXPECT_TRUE(renamed) << "item name not found in a plain header";
    archive.replace(static_cast<size_t>(headerOffset), header.size(), header);
    // The order matters: the header's checksum at byte 28 lies within bytes 12 to 31, which the
    // checksum at byte 8 covers.
    PutU32(archive, 28, Crc32(header.data(), header.size()));
    PutU32(archive, 8, Crc32(archive.data() + 12, 20));
    return archive;
}

// Copies the running test program to get a valid executable, then adds the archives to it as
// "FILE" resources. The folder must outlive this object, because the copy cannot be deleted while
// it is loaded.
ArchiveModule::ArchiveModule(const TempFolder& folder,
                             const std::vector<std::pair<UINT, std::string>>& resources) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    static unsigned counter = 0;
    path_ = folder / (L"payload" + std::to_wstring(++counter) + L".exe");
    EXPECT_TRUE(::CopyFileW(self, path_.c_str(), FALSE));
    HANDLE update = ::BeginUpdateResourceW(path_.c_str(), FALSE);
    EXPECT_NE(update, nullptr);
    for (const auto& [id, data] : resources)
        ::UpdateResourceW(update, L"FILE", MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                          const_cast<char*>(data.data()), static_cast<DWORD>(data.size()));
    // Resource changes reach the file only here, so this must come before the load.
    EXPECT_TRUE(::EndUpdateResourceW(update, FALSE));
    // Loaded as data, the copy offers its resources but runs no code.
    module_ =
        ::LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(module_, nullptr);
}

ArchiveModule::~ArchiveModule() {
    if (module_) ::FreeLibrary(module_);
}

// Needs the right to write to HKEY_LOCAL_MACHINE. The key goes into the 32-bit view, and the
// destructor deletes it from that same view.
SuiteFixture::SuiteFixture() {
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0, nullptr, 0,
                      KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    ::RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder().c_str()),
                     static_cast<DWORD>((folder().size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    install::CreateComplexDir(folder() + L"\\safemon");
    ::CopyFileW(SevenZipDll().c_str(), (folder() + L"\\safemon\\7z.dll").c_str(), FALSE);
    config::Config().suiteFolder = folder();
    config::Config().suiteInstalled = true;
}

SuiteFixture::~SuiteFixture() {
    // Comes first because Windows refuses to delete a DLL that is still loaded.
    install::UnloadArchiveLibrary();
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, KEY_WOW64_32KEY, 0);
    config::Config().suiteFolder.clear();
}

std::vector<std::pair<std::wstring, std::string>> SampleEngineFiles() {
    // Repeatable, varied filler. Only bits 13 to 20 of each product are kept, so the bytes are the
    // same with a 32-bit or 64-bit size_t. The second file repeats this data from byte 1000 on and
    // adds "tail", giving 299004 bytes that largely match the first.
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    return {
        {L"bd\\Plugins\\emalware.000", big},
        {L"bd\\Plugins\\emalware.001", big.substr(1000) + "tail"},
        {L"bd\\Plugins\\update_BD.txt", "2016-03-09\r\n1234567\r\nUpdate time GMT: 1457480645\r\n7.1\r\n"},
        {L"bd\\vdbup.dll", "MZ not really a module"},
        {L"bd\\empty.dat", ""},
    };
}

void WriteTree(const std::wstring& root, const std::vector<std::pair<std::wstring, std::string>>& files) {
    // WriteFileBytes creates missing parent folders, so the entries may come in any order.
    for (const auto& [relative, bytes] : files) WriteFileBytes(root + L"\\" + relative, bytes);
}

}  // namespace installtest
