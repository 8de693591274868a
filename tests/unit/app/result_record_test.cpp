// The values of the result record that deployment tools compare.
#include "app/result_record.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

namespace {

// LastOutcome: what a deployment tool's report shows beside the exit code.
TEST(RunOutcome, FollowsTheExitCodeAndTheKindOfRun) {
    const struct {
        config::ResultCode exitCode;
        bool rollback, current;
        const wchar_t* expected;
    } cases[] = {
        {config::kResultOk, false, false, L"installed"},
        {config::kResultRestartRequired, false, false, L"installed"},
        {config::kResultOk, false, true, L"current"},
        {config::kResultOk, true, false, L"rolledback"},
        {config::kResultRestartRequired, true, false, L"rolledback"},
        {config::kResultDatabaseNewer, false, false, L"failed"},
        {config::kResultNoPreviousSet, true, false, L"failed"},
        {config::kResultNotPlaced, false, true, L"failed"},
        {config::kResultBadSignature, false, false, L"failed"},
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
