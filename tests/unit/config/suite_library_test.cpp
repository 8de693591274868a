#include "config/suite_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "config/suite_info.h"
#include "prepared_cases.h"

namespace {

std::wstring Wide(const char* text) {
    std::wstring out;
    for (; *text; ++text) out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
}

// Against a provisioned demo suite that the end-to-end test names: VDB_SUITE_FOLDER, and
// "PATH=0|1;..." in VDB_SIGNATURE_CASES. The trust query says this process is trusted, so
// the library loads without a maker pin (a test program has no texts resource to pin with).
// Skipped elsewhere.
TEST(ProvisionedSuiteLibrary, SignatureCheckAndVersionQuery) {
    const char* folder = std::getenv("VDB_SUITE_FOLDER");
    const char* spec = std::getenv("VDB_SIGNATURE_CASES");
    if (!folder || !spec) GTEST_SKIP() << "run by tests/e2e/test_suite_library.py";
    config::SuiteInfo().suiteFolder = Wide(folder);
    config::SetSelfProtectionTrustQuery([](DWORD processId) { return processId == ::GetCurrentProcessId(); });

    // Concurrent first uses: the end-to-end test sees a single "init" in the journal.
    std::vector<std::thread> users;
    std::vector<char> answers(8, 0);
    for (size_t i = 0; i < answers.size(); ++i)
        users.emplace_back([&answers, i] { answers[i] = config::IsSuiteLibraryAvailable(); });
    for (std::thread& user : users) user.join();
    for (char answer : answers) EXPECT_TRUE(answer);
    OSVERSIONINFOEXW record;
    ASSERT_TRUE(config::QuerySuiteOsVersion(record));
    EXPECT_GE(record.dwMajorVersion, 5u);

    const auto cases = testcases::ParsePreparedCases(spec);
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        ASSERT_FALSE(c.first.empty()) << c.second;
        EXPECT_EQ(config::CheckSuiteSignature(c.first), c.second == "1")
            << std::string(c.first.begin(), c.first.end());
    }
}

}  // namespace
