// The XP stand-in for GetTickCount64: a 32-bit counter carried on across its wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "system/xp_fallbacks.h"

namespace {

// The counter the extender reads in these tests, in place of GetTickCount.
volatile LONG fakeTick = 0;
// Added to the counter at every reading (0: the counter stands still between settings).
LONG fakeStep = 0;

DWORD WINAPI ReadFakeTick() {
    return static_cast<DWORD>(::InterlockedExchangeAdd(&fakeTick, fakeStep) + fakeStep);
}

void SetFakeTick(DWORD value, LONG step = 0) {
    fakeStep = step;
    ::InterlockedExchange(&fakeTick, static_cast<LONG>(value));
}

TEST(TickCountOnXp, KeepsCountingAcrossTheWrapOfTheCounter) {
    sys::CTickExtender tick(&ReadFakeTick);
    const struct {
        DWORD counter;
        ULONGLONG expected;
    } readings[] = {
        {0xFFFFFF00u, 0xFFFFFF00ull},   // the first reading is taken as it is
        {0xFFFFFF00u, 0xFFFFFF00ull},   // no time passed
        {0x00000010u, 0x100000010ull},  // wrapped
        {0x7FFFFFFFu, 0x17FFFFFFFull}, {0xFFFFFFF0u, 0x1FFFFFFF0ull},
        {0x00000005u, 0x200000005ull},  // wrapped again
    };
    for (const auto& reading : readings) {
        SetFakeTick(reading.counter);
        EXPECT_EQ(tick.Now(), reading.expected) << std::hex << reading.counter;
    }
}

TEST(TickCountOnXp, TwoThreadsGetRisingDistinctValuesAcrossTheWrap) {
    sys::CTickExtender tick(&ReadFakeTick);
    // Every reading moves the counter on by 3 ms: each value handed out comes from a reading of
    // its own, so no two values may be equal, and the wrap falls inside the run.
    SetFakeTick(0xFFFF0000u, 3);
    constexpr int kCalls = 100000;
    std::vector<ULONGLONG> seen[2];
    auto run = [&](std::vector<ULONGLONG>& values) {
        values.reserve(kCalls);
        for (int i = 0; i < kCalls; ++i) values.push_back(tick.Now());
    };
    std::thread first(run, std::ref(seen[0]));
    std::thread second(run, std::ref(seen[1]));
    first.join();
    second.join();
    std::set<ULONGLONG> all;
    for (const auto& values : seen) {
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end(), std::greater_equal<ULONGLONG>()),
                  values.end())
            << "each thread's values rise";
        all.insert(values.begin(), values.end());
    }
    EXPECT_EQ(all.size(), 2u * kCalls) << "no value is handed out twice";
    EXPECT_GE(*all.begin(), 0xFFFF0000ull);
    EXPECT_EQ(*all.rbegin() >> 32, 1u) << "the wrap was counted once";
    SetFakeTick(static_cast<DWORD>(fakeTick));
    EXPECT_EQ(tick.Now() & 0xFFFFFFFFu, static_cast<DWORD>(fakeTick)) << "the low half is the counter";
}

TEST(TickCountOnXp, FollowsTheSystemTickWhereGetTickCount64Exists) {
    using TickCount64 = ULONGLONG(WINAPI*)();
    auto real = reinterpret_cast<TickCount64>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTickCount64"));
    ASSERT_NE(real, nullptr);
    const ULONGLONG before = real();
    const ULONGLONG ours = sys::GetTickCount64OnXp();
    ::Sleep(30);
    const ULONGLONG later = sys::GetTickCount64OnXp();
    const ULONGLONG after = real();
    // Wine's session is younger than 49.7 days, so both count from the same start; Wine's
    // 32-bit tick moves in steps of about 16 ms.
    EXPECT_GE(ours + 50, before);
    EXPECT_LE(later, after + 50);
    EXPECT_GT(later, ours);
}

}  // namespace
