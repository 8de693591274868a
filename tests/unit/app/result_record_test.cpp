// The values of the result record that deployment tools compare.
#include "app/result_record.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

namespace {

// LastOutcome: what a deployment tool's report shows beside the exit code.
TEST(RunOutcome, FollowsTheExitCodeAndTheKindOfRun) {
    const struct {
        int exitCode;
        bool rollback, current;
        const wchar_t* expected;
    } cases[] = {
        {0, false, false, L"installed"},     {3010, false, false, L"installed"}, {0, false, true, L"current"},
        {0, true, false, L"rolledback"},     {3010, true, false, L"rolledback"}, {115, false, false, L"failed"},
        {125, true, false, L"failed"},       {124, false, true, L"failed"},      {122, false, false, L"failed"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(app::OutcomeName(app::OutcomeOf(c.exitCode, c.rollback, c.current)), c.expected)
            << c.exitCode << " rollback " << c.rollback << " current " << c.current;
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
