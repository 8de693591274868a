// The XP stand-in for RegDeleteKeyExW: RegDeleteKeyW in the process's own (32-bit) view.
#include <gtest/gtest.h>

#include "framework/unique_handle.h"
#include "system/xp_fallbacks.h"

namespace {

// Below SOFTWARE, which 64-bit Windows keeps apart for 32-bit programs (Wow6432Node).
constexpr wchar_t kKey[] = L"SOFTWARE\\VdbTest\\KeyDeleteOnXp";

bool IsWow64() {
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

void CreateIn(REGSAM view) {
    fw::UniqueHkey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, key.put(),
                                nullptr),
              ERROR_SUCCESS);
}

bool ExistsIn(REGSAM view) {
    fw::UniqueHkey key;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | view, key.put()) == ERROR_SUCCESS;
}

class KeyDeleteOnXp : public ::testing::Test {
protected:
    void TearDown() override {
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0);
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY, 0);
    }
};

TEST_F(KeyDeleteOnXp, DeletesTheKeyOfThe32BitViewOnly) {
    CreateIn(KEY_WOW64_32KEY);
    CreateIn(KEY_WOW64_64KEY);
    ASSERT_TRUE(ExistsIn(KEY_WOW64_32KEY));
    ASSERT_TRUE(ExistsIn(KEY_WOW64_64KEY));
    EXPECT_EQ(sys::RegDeleteKeyExOnXp(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
    EXPECT_FALSE(ExistsIn(KEY_WOW64_32KEY));
    // On 32-bit Windows both views are the one key.
    EXPECT_EQ(ExistsIn(KEY_WOW64_64KEY), IsWow64());
    EXPECT_EQ(sys::RegDeleteKeyExOnXp(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0), ERROR_FILE_NOT_FOUND);
}

TEST_F(KeyDeleteOnXp, TheBoundFunctionHonoursTheViewItIsGiven) {
    CreateIn(KEY_WOW64_32KEY);
    CreateIn(KEY_WOW64_64KEY);
    EXPECT_EQ(::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
    EXPECT_FALSE(ExistsIn(KEY_WOW64_64KEY));
    EXPECT_EQ(ExistsIn(KEY_WOW64_32KEY), IsWow64());
}

}  // namespace
