// The values of the result record that deployment tools compare.
#include "app/result_record.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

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
    for (const auto& c : cases) EXPECT_EQ(app::DatabaseTimeValue(c.text), c.expected) << c.text;
}

TEST(LocalTimeIso8601, DateTimeAndOffset) {
    const std::wstring text = app::LocalTimeIso8601();
    ASSERT_EQ(text.size(), 25u) << text;  // 2026-12-21T06:51:06+01:00
    const std::wstring pattern = L"dddd-dd-ddTdd:dd:dd+dd:dd";
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'd')
            EXPECT_TRUE(std::iswdigit(text[i])) << text;
        else if (pattern[i] == L'+')
            EXPECT_TRUE(text[i] == L'+' || text[i] == L'-') << text;
        else
            EXPECT_EQ(text[i], pattern[i]) << text;
    }
}

}  // namespace
