/*
 * Tests the elevation decisions on two levels. The first two tests pass made-up facts and flags to
 * the decision functions, so Windows versions and token states that the test machine lacks can be
 * covered. The last two query the real process token and registry.
 */
#include "app/elevation.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ElevationNeeded, FollowsTheTokenQueries) {
    // On 5.1 the administrator membership alone decides. On the other versions listed, elevation
    // is unnecessary only when the user is an administrator, the query succeeded and the token is
    // elevated; {6, 1, true, false, true} still needs it because an unknown state overrides the
    // elevated flag.
    struct Case {
        DWORD major, minor;
        bool admin, known, elevated;
        bool needed;
    } cases[] = {
        {5, 1, true, false, false, false},  // XP: membership alone
        {5, 1, false, false, false, true}, {6, 1, true, true, true, false},
        {6, 1, true, true, false, true},  // split token, limited half
        {6, 1, true, false, true, true},  // the elevation query failed
        {6, 1, false, true, true, true},   {10, 0, true, true, true, false},
        {5, 2, false, true, true, true},  // not XP: the token must be elevated and admin
    };
    for (const Case& c : cases) {
        TokenFacts facts;
        facts.majorVersion = c.major;
        facts.minorVersion = c.minor;
        facts.isUserAnAdmin = c.admin;
        facts.elevationKnown = c.known;
        facts.elevated = c.elevated;
        EXPECT_EQ(IsElevationNeeded(facts), c.needed)
            << c.major << "." << c.minor << c.admin << c.known << c.elevated;
    }
}

TEST(ElevationStep, RelaunchesOnceAndOnlyWhenElevationIsPossible) {
    using S = ElevationStep;
    // Either of the first two flags is enough for a relaunch. With both false, the last flag
    // chooses between showing the failure and giving up.
    EXPECT_EQ(ChooseElevationStep(L"\"C:\\x.exe\" /s", true, false, true), S::kRelaunch);
    EXPECT_EQ(ChooseElevationStep(L"\"C:\\x.exe\" /s", false, true, true), S::kRelaunch);  // UAC on
    EXPECT_EQ(ChooseElevationStep(L"\"C:\\x.exe\" /s", false, false, true), S::kShowFailure);
    EXPECT_EQ(ChooseElevationStep(L"\"C:\\x.exe\" /s", false, false, false), S::kGiveUp);
    // /ELEVATED marks a process that was already relaunched. It wins even with every flag set,
    // which prevents an endless chain of relaunches.
    EXPECT_EQ(ChooseElevationStep(L"\"C:\\x.exe\" /ELEVATED", true, true, true), S::kShowFailure);
}

// This test runs with Wine's full token: not split, so there is no limited half to lift.
TEST(ElevationQueries, FullTokenNeedsNoElevationAndCannotElevateFurther) {
    EXPECT_FALSE(IsElevationNeeded());
    EXPECT_FALSE(CanUserElevate());
}

// The value is rewritten between the calls and the answer must follow, so a cached result would
// fail. The checks after the key is opened are EXPECTs, which let the test reach the clean-up.
TEST(ElevationQueries, LuaPolicyCountsOnlyAsDwordOne) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0, nullptr,
                                0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD one = 1;
    ::RegSetValueExW(key, L"EnableLUA", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof(one));
    EXPECT_TRUE(IsLuaEnabled());
    ::RegSetValueExW(key, L"EnableLUA", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 4);
    // The text "1" (4 bytes: one character and its null) does not count, although it looks like
    // the enabling number.
    EXPECT_FALSE(IsLuaEnabled());
    ::RegDeleteValueW(key, L"EnableLUA");
    // A missing value reads as disabled.
    EXPECT_FALSE(IsLuaEnabled());
    ::RegCloseKey(key);
}

}  // namespace
}  // namespace app
