// The engine switches and the "SetupKilled" marker.
#include "install/switch/engine_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/app_paths.h"
#include "install/engine_database.h"
#include "install/switch/folder_tree.h"
#include "install/suite_control/setup_marker.h"
#include "install_test_support.h"

namespace {

// Puts EnableBD into a known state, calls SetEngineSwitches and reads back the result. The values
// 1, 3, 4 and 5 end as 1; a missing value, 0, 2, 6 and 0xFFFFFFFF end as 2.
TEST(EngineSwitches, FollowTheValueTable) {
    HKEY key = nullptr;
    // The key is created if need be, because the cases write to it before the function under test
    // runs. Creating it under HKEY_LOCAL_MACHINE takes administrator rights.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"software\\TarvoHalvex\\DeepScan", 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto read = [&](const wchar_t* name, DWORD& value) {
        // The query overwrites this with the size it found, so it is set afresh for each read.
        DWORD bytes = sizeof(value);
        return ::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes) ==
               ERROR_SUCCESS;
    };
    const struct {
        // When false, the value stays deleted and "before" serves only the failure message.
        bool present;
        DWORD before;
        DWORD after;
    } cases[] = {{false, 0, 2}, {true, 0, 2}, {true, 1, 1}, {true, 2, 2},         {true, 3, 1},
                 {true, 4, 1},  {true, 5, 1}, {true, 6, 2}, {true, 0xFFFFFFFF, 2}};
    for (const auto& c : cases) {
        ::RegDeleteValueW(key, L"EnableBD");
        ::RegDeleteValueW(key, L"EnableAvira");
        if (c.present)
            ::RegSetValueExW(key, L"EnableBD", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.before),
                             sizeof(DWORD));
        install::SetEngineSwitches(1);
        DWORD value = 0;
        ASSERT_TRUE(read(L"EnableBD", value));
        EXPECT_EQ(value, c.after) << "before " << c.before;
        EXPECT_FALSE(read(L"EnableAvira", value)) << "second engine not carried: untouched";
    }
    // The last round of the loop deleted EnableAvira, so this is the missing-value case for the
    // second engine: it ends as 2 as well.
    install::SetEngineSwitches(2);
    DWORD avira = 0;
    EXPECT_TRUE(read(L"EnableAvira", avira));
    EXPECT_EQ(avira, 2u);
    ::RegCloseKey(key);
}

// Two rounds: first the marker is the only thing in the key and the key must go with it, then the
// fixture's "Path" shares the key and must survive.
TEST(SetupMarker, IsRemovedWithItsKeyOnlyWhenNothingElseIsLeft) {
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, KEY_WOW64_32KEY, 0);
    // The key was deleted just before, so setting the marker must also create it.
    EXPECT_TRUE(install::SetSetupMarker(1));
    EXPECT_TRUE(install::IsSetupMarkerSet());
    install::RemoveSetupMarker();
    EXPECT_FALSE(install::IsSetupMarkerSet());
    HKEY key = nullptr;
    // Opening must fail: an empty key left behind would still open.
    EXPECT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, config::kAppPathsKey, 0, KEY_READ | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);

    installtest::SuiteFixture suite;  // registers "Path"
    install::SetSetupMarker(3);
    install::RemoveSetupMarker();
    EXPECT_FALSE(install::IsSetupMarkerSet());
    // The folder is looked up through "Path", so a correct answer proves that both the key and the
    // value are still there.
    EXPECT_EQ(install::DatabaseCheckFolder(), suite.folder() + L"\\") << "the key and its Path stay";
}

}  // namespace
