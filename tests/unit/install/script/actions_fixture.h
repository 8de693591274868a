#pragma once
// Helpers of the action-script tests: scripts from text, registry probes, and stand-in
// processes (copies of this test program that idle until they are ended).
#include <windows.h>

#include <string>

#include "config/ini_document.h"
#include "framework/unique_handle.h"

namespace install {
namespace test {

// The test program idles (at most 30 s) instead of testing when given this argument.
constexpr wchar_t kIdleArgument[] = L"--idle";

config::CIniDocument ScriptFrom(const std::wstring& text);
void RunScriptText(const std::wstring& text);

// Starts a copy of this program under imageName (in a scratch folder) that idles.
fw::UniqueHandleNull StartIdleProcess(const std::wstring& imageName);
bool EndsWithin(HANDLE process, DWORD ms);

bool ReadDword(HKEY root, const std::wstring& key, const std::wstring& value, DWORD& out);
bool ReadText(HKEY root, const std::wstring& key, const std::wstring& value, std::wstring& out);
bool KeyExists(HKEY root, const std::wstring& key);
// view: 0 (the program's own), KEY_WOW64_32KEY or KEY_WOW64_64KEY.
void WriteText(HKEY root, const std::wstring& key, const std::wstring& value, const std::wstring& data,
               DWORD type = REG_SZ, REGSAM view = 0);

// Whether this 32-bit program runs on 64-bit Windows.
bool OnWow64();

void EnableHivePrivilegesForTest();
void MakeFileWithFolders(const std::wstring& path);

}  // namespace test
}  // namespace install
