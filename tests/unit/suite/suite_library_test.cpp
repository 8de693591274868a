#include "config/suite_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/suite_info.h"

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

    std::stringstream cases(spec);
    std::string item;
    int checked = 0;
    while (std::getline(cases, item, ';')) {
        const size_t eq = item.rfind('=');
        ASSERT_NE(eq, std::string::npos) << item;
        const std::wstring path = Wide(item.substr(0, eq).c_str());
        EXPECT_EQ(config::CheckSuiteSignature(path), item[eq + 1] == '1') << item;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
