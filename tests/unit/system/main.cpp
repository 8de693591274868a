// Own entry point: copies of this program under any name but unit_*.exe stand in for browsers
// and tools. They write their command line beside themselves and end with exit code 7.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

int main(int argc, char** argv) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t* name = std::wcsrchr(self, L'\\');
    if (name && _wcsnicmp(name + 1, L"unit_", 5) != 0) {
        const std::wstring record = std::wstring(self) + L".txt";
        HANDLE file = ::CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const wchar_t* line = ::GetCommandLineW();
        DWORD written = 0;
        ::WriteFile(file, line, static_cast<DWORD>(std::wcslen(line) * sizeof(wchar_t)), &written, nullptr);
        ::CloseHandle(file);
        return 7;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
