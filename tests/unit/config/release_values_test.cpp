// The numbers a release is known by: its database times as the record holds them and its
// identity, which must equal what scripts/pack writes for the same FILE 506.
#include "config/release_values.h"

#include <gtest/gtest.h>

namespace {

TEST(DatabaseTimeValue, PlainDecimalTimesOnly) {
    const struct {
        const wchar_t* text;
        unsigned long expected;
    } cases[] = {
        {L"1457480645", 1457480645ul},
        {L"0", 0},
        {L"4294967295", 4294967295ul},
        {L"4294967296", 0},
        {L"", 0},
        {L" 1457480645", 0},
        {L"1457480645 ", 0},
        {L"-5", 0},
        {L"12345678901", 0},
        {L"1e9", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(config::DatabaseTimeValue(c.text), c.expected) << c.text;
}

TEST(ReleaseIdentity, TheNewestTimeElseTheImageTimeStamp) {
    const struct {
        const wchar_t* bd;
        const wchar_t* avira;
        unsigned long expected;
    } cases[] = {
        {L"1750000000", L"0", 1750000000ul},
        {L"1700000000", L"1750000001", 1750000001ul},
        {L"999999999", L"1000000000", 1000000000ul},  // by value, not by text
        {L"0", L"0", 42},                             // no database: the image's time stamp
        {L"junk", L"1600000000", 1600000000ul},
    };
    for (const auto& c : cases)
        EXPECT_EQ(config::ReleaseIdentity(c.bd, c.avira, 42), c.expected) << c.bd << " " << c.avira;
}

// The program's own resources as the interactive run describes its release.
TEST(ReadReleaseValues, AModuleWithoutReleaseResourcesHasDefaults) {
    const config::ReleaseValues values = config::ReadReleaseValues(nullptr);
    EXPECT_EQ(values.payloadFlags, 0u);
    EXPECT_EQ(values.firstEngineTime, L"0");
    EXPECT_EQ(values.secondEngineTime, L"0");
    EXPECT_FALSE(values.noReport);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(::GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const BYTE*>(dos) + dos->e_lfanew);
    EXPECT_EQ(values.identity, nt->FileHeader.TimeDateStamp);
}

}  // namespace
