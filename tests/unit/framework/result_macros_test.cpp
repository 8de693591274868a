// The check-log-return macros: where the failure was logged, what the caller still sees.
#include "framework/result_macros.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Drives the check macros against a real log file in %TEMP% and reads the text back to see what
// was logged. Each test starts with the old file deleted and the log opened, and ends with the log
// closed before its file is deleted. OpenMissing supplies a call that fails, and Counted a format
// argument whose evaluation leaves a trace.
std::wstring LogPath() {
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"result_macros_test.log";
}

std::string ReadLog() {
    std::ifstream in(LogPath().c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int g_formatted = 0;
int Counted(int value) {
    ++g_formatted;
    return value;
}

// The logged line number is compared with this, so adding or removing a line between here and the
// macro means changing the 4.
constexpr int kReturnLine = __LINE__ + 4;  // the line FW_RETURN_IF starts on
DWORD OpenMissing() {
    const HANDLE file =
        ::CreateFileW(L"C:\\no such folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The last error is read once for the return value and once for the text, and the test expects
    // 3 from both.
    FW_RETURN_IF(file == INVALID_HANDLE_VALUE, ::GetLastError(), L"cannot open (error %lu)",
                 ::GetLastError());
    ::CloseHandle(file);
    return 0;
}

class ResultMacros : public ::testing::Test {
protected:
    void SetUp() override {
        ::DeleteFileW(LogPath().c_str());
        ASSERT_TRUE(fw::OpenRunLog(LogPath()));
    }
    void TearDown() override {
        fw::CloseRunLog();
        ::DeleteFileW(LogPath().c_str());
    }
};

TEST_F(ResultMacros, AFailedCheckLogsItsFileAndLineAndKeepsTheError) {
    const DWORD returned = OpenMissing();
    EXPECT_EQ(returned, static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << "the value is read after the log line";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    const std::string expected =
        "result_macros_test.cpp(" + std::to_string(kReturnLine) + "): cannot open (error 3)";
    EXPECT_NE(ReadLog().find(expected), std::string::npos) << ReadLog();
    EXPECT_EQ(ReadLog().find("/"), std::string::npos) << "no build folder in the log";
}

TEST_F(ResultMacros, LogIfGivesTheConditionAndFormatsOnlyWhenItHolds) {
    g_formatted = 0;
    EXPECT_FALSE(FW_LOG_IF(1 > 2, L"never %d", Counted(1)));
    // A macro that formatted its arguments before testing the condition would leave 1 here.
    EXPECT_EQ(g_formatted, 0);
    EXPECT_TRUE(FW_LOG_IF(2 > 1, L"logged %d", Counted(7)));
    EXPECT_EQ(g_formatted, 1);
    EXPECT_NE(ReadLog().find("): logged 7"), std::string::npos) << ReadLog();
    EXPECT_EQ(ReadLog().find("never"), std::string::npos);
}

}  // namespace
