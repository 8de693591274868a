// The values of the result record that deployment tools compare.
#include "app/result_record.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

namespace {

// LastOutcome: what a deployment tool's report shows beside the exit code.
TEST(RunOutcome, FollowsTheExitCodeAndWhatTheRunDid) {
    using app::RunOutcome;
    // The exit code is judged first. The two success codes, kResultOk and kResultRestartRequired,
    // let the run's own outcome through; the other codes listed give "failed" whatever the run had
    // reached, so kResultBadSignature with kInstalled is not "installed".
    const struct {
        config::ResultCode exitCode;
        RunOutcome endedWell;
        const wchar_t* expected;
    } cases[] = {
        {config::kResultOk, RunOutcome::kInstalled, L"installed"},
        {config::kResultRestartRequired, RunOutcome::kInstalled, L"installed"},
        {config::kResultOk, RunOutcome::kCurrent, L"current"},
        {config::kResultOk, RunOutcome::kRolledBack, L"rolledback"},
        {config::kResultRestartRequired, RunOutcome::kRolledBack, L"rolledback"},
        {config::kResultOk, RunOutcome::kNone, L"none"},  // a window closed before installing
        {config::kResultDatabaseNewer, RunOutcome::kInstalled, L"failed"},
        {config::kResultNoPreviousSet, RunOutcome::kRolledBack, L"failed"},
        {config::kResultNotPlaced, RunOutcome::kCurrent, L"failed"},
        {config::kResultSuiteNotInstalled, RunOutcome::kNone, L"failed"},  // interactive, no suite
        {config::kResultBadSignature, RunOutcome::kInstalled, L"failed"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(app::OutcomeName(app::OutcomeOf(c.exitCode, c.endedWell)), c.expected)
            << c.exitCode << " ended well as " << static_cast<int>(c.endedWell);
}

// Clock and time zone vary from run to run, so the test checks the shape of the text and not its
// value.
TEST(LocalTimeIso8601, DateTimeAndOffset) {
    const std::wstring text = app::LocalTimeIso8601();
    // 10 characters of date, the T, 8 of time and 6 of offset make 25. This has to be an ASSERT
    // because the loop below indexes text by the length of the pattern.
    ASSERT_EQ(text.size(), 25u) << text;  // 2026-12-21T06:51:06+01:00
    // In the pattern, d stands for a digit and + for either sign, since zones west of Greenwich
    // have a minus; other characters stand for themselves.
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
