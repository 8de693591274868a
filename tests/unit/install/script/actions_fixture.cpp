/*
 * Turns wide text into script documents and runs them through a fresh CShell, starts idle copies
 * of the running test program, and reads or prepares registry values and files for the tests. The
 * probes report failure as a plain false. The void helpers that prepare state use ASSERT macros,
 * which mark the test as failed but return only from the helper, so the calling test goes on.
 */
#include "actions_fixture.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <gtest/gtest.h>

namespace install {
namespace test {

config::CIniDocument ScriptFrom(const std::wstring& text) {
    config::CIniDocument script;
    // The text is handed over as its raw UTF-16 bytes, with no byte order mark in front and no
    // terminator counted.
    script.LoadFromBytes(text.c_str(), text.size() * sizeof(wchar_t));
    return script;
}

// The caller owns the returned process handle; it is empty if the process could not be started. An
// existing copy is not overwritten, so one left from an earlier run is used again.
fw::UniqueHandleNull StartIdleProcess(const std::wstring& imageName) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring folder = L"C:\\vdbtest-processes";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\" + imageName;
    ::CopyFileW(self, copy.c_str(), TRUE);
    // The quotes keep an image name with blanks in one piece. The string is not const because
    // CreateProcessW may write to its command line buffer.
    std::wstring commandLine = L"\"" + copy + L"\" " + kIdleArgument;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
        return fw::UniqueHandleNull();
    ::CloseHandle(info.hThread);
    ::Sleep(300);  // listed in the snapshot by now
    return fw::UniqueHandleNull(info.hProcess);
}

// A timeout and a failed wait both give false; 0 ms only asks whether the process has ended
// already.
bool EndsWithin(HANDLE process, DWORD ms) { return ::WaitForSingleObject(process, ms) == WAIT_OBJECT_0; }

// A value of another type counts as not found, so a test also notices when the wrong type was
// written.
bool ReadDword(HKEY root, const std::wstring& key, const std::wstring& value, DWORD& out) {
    DWORD size = sizeof(out);
    return ::RegGetValueW(root, key.c_str(), value.c_str(), RRF_RT_REG_DWORD, nullptr, &out, &size) ==
           ERROR_SUCCESS;
}

bool ReadText(HKEY root, const std::wstring& key, const std::wstring& value, std::wstring& out) {
    wchar_t data[1024];
    DWORD size = sizeof(data);
    // Expandable text comes back with its %variables% as stored. A value that does not fit into
    // the 1024 characters makes the call fail, and "out" then keeps its old content.
    if (::RegGetValueW(root, key.c_str(), value.c_str(), RRF_RT_REG_SZ | RRF_NOEXPAND | RRF_RT_REG_EXPAND_SZ,
                       nullptr, data, &size) != ERROR_SUCCESS)
        return false;
    out = data;
    return true;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    fw::UniqueHkey handle;
    return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, handle.put()) == ERROR_SUCCESS;
}

// An empty value name writes the key's default value. Missing parent keys are created on the way.
void WriteText(HKEY root, const std::wstring& key, const std::wstring& value, const std::wstring& data,
               DWORD type, REGSAM view) {
    fw::UniqueHkey handle;
    ASSERT_EQ(
        ::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, handle.put(), nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(
        ::RegSetValueExW(handle.get(), value.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
}

bool OnWow64() {
    BOOL wow64 = FALSE;
    // True only for a 32-bit process on 64-bit Windows; a failed query counts as false.
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

void EnableHivePrivilegesForTest() {
    fw::UniqueHandleNull token;
    ASSERT_TRUE(
        ::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()));
    for (const wchar_t* name : {SE_RESTORE_NAME, SE_BACKUP_NAME}) {
        // The 1 is the privilege count: the structure has room for one entry, so the two
        // privileges are enabled one after the other.
        TOKEN_PRIVILEGES privileges = {1};
        ASSERT_TRUE(::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid));
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        ASSERT_TRUE(::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr));
    }
}

// The result of creating the folders is ignored because an existing folder is reported as an error
// too; the file creation below shows whether the path is usable. An existing file is emptied.
void MakeFileWithFolders(const std::wstring& path) {
    std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << "cannot create " << std::string(path.begin(), path.end());
}

}  // namespace test
}  // namespace install

#include "install/script/shell.h"

namespace install {
namespace test {

void RunScriptText(const std::wstring& text) {
    CShell shell(L"C:\\suite");
    shell.RunDocument(ScriptFrom(text));
}

}  // namespace test
}  // namespace install
