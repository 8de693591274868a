// IsOS through shlwapi's ordinal 437, the only way XP's shlwapi exports it.
#include <windows.h>

#include <shlwapi.h>

#include <gtest/gtest.h>

#include "system/xp_fallbacks.h"

namespace {

TEST(IsOsOnXp, TheOrdinalIsIsOs) {
    HMODULE shlwapi = ::GetModuleHandleW(L"shlwapi.dll");
    ASSERT_NE(shlwapi, nullptr);
    EXPECT_EQ(::GetProcAddress(shlwapi, MAKEINTRESOURCEA(437)), ::GetProcAddress(shlwapi, "IsOS"));
}

TEST(IsOsOnXp, AnswersAsTheNamedFunction) {
    BOOL wow64 = FALSE;
    ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
    EXPECT_EQ(sys::IsOSByOrdinal(OS_WOW6432), wow64);
    for (DWORD os : {OS_WOW6432, OS_NT, OS_WIN2000ORGREATER, OS_WIN95_GOLD}) {
        SCOPED_TRACE(os);
        EXPECT_EQ(sys::IsOSByOrdinal(os), ::IsOS(os));
    }
}

}  // namespace
