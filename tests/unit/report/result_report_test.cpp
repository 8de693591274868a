/*
 * Checks the report URLs built from the process-wide configuration, and then what a loopback
 * server receives when reports are sent. The fixture loads a known configuration before a test and
 * restores the earlier one afterwards, so a test body may change config::Config() freely. The URL
 * table and server are shared with other tests, so request counts are taken relative to a starting
 * number.
 */
#include "report/result_report.h"

#include <gtest/gtest.h>

#include "config/installer_config.h"
#include "config/suite_info.h"
#include "report/report.h"
#include "report/url_table.h"
#include "report_environment.h"

namespace {

// Cuts each wchar_t down to a char, so the result is right for ASCII text, which is what these
// URLs hold.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class ResultReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = config::Config();
        config::CInstallerConfig& cfg = config::Config();
        cfg.payloadFlags = config::kPayloadFirstEngine;
        cfg.firstEngineTime = L"1700000000";
        cfg.secondEngineTime = L"1700000999";
        cfg.essentialEdition = false;
        cfg.errorLink.clear();
    }
    void TearDown() override {
        config::Config() = saved_;
        // The channel lives in SuiteInfo(), outside saved_, so it is put back by hand. The
        // expected "ch=offline" elsewhere depends on this after the escaping test has changed it.
        config::SuiteInfo().suiteChannel = L"offline";
    }

    // What follows the base in the query sent to the server.
    std::string SentAfter(const std::wstring& base, config::ResultCode code) {
        // Drops as many characters as the base has without comparing them. A URL shorter than the
        // base, such as an empty one, makes substr throw std::out_of_range.
        return Narrow(report::BuildResultReportUrl(code, report::ReportUrls())).substr(Narrow(base).size());
    }

    config::CInstallerConfig saved_;
};

TEST_F(ResultReportTest, SuccessNamesThePayloadEngineItsTimeAndTheProduct) {
    // With both flags set the second engine's name and time are expected. With neither, the dt and
    // dv keys stay but their values are empty.
    struct Case {
        uint32_t payloadFlags;
        bool essential;
        const char* query;
    } cases[] = {
        {config::kPayloadFirstEngine, false, "dt=bd&dv=1700000000&prod=th&"},
        {config::kPayloadSecondEngine, false, "dt=av&dv=1700000999&prod=th&"},
        {config::kPayloadFirstEngine | config::kPayloadSecondEngine, false, "dt=av&dv=1700000999&prod=th&"},
        {0, false, "dt=&dv=&prod=th&"},
        {config::kPayloadFirstEngine, true, "dt=bd&dv=1700000000&prod=the&"},
    };
    for (const Case& c : cases) {
        config::Config().payloadFlags = c.payloadFlags;
        config::Config().essentialEdition = c.essential;
        EXPECT_EQ(SentAfter(ReportEnvironment::Base(), config::kResultOk),
                  std::string("off_vdb.htm?") + c.query + kReportParameters);
    }
}

TEST_F(ResultReportTest, AnErrorGoesToTheErrorPageWithItsCode) {
    config::Config().errorLink = L"http://errors.example/inst/err.htm?";
    EXPECT_EQ(report::BuildResultReportUrl(config::kResultFileMissing, report::ReportUrls()),
              L"http://errors.example/inst/err.htm?id=110&mid=0123456789abcdef0123456789abcdef&ver=8.1.0.120&"
              L"lan=en&os=6.1-x86&ch=offline");
    config::Config().errorLink.clear();
    EXPECT_EQ(report::BuildResultReportUrl(config::kResultFileMissing, report::ReportUrls()), L"");
}

TEST_F(ResultReportTest, SuccessWithoutASettingsFileHasNoPage) {
    // LoadFrom is not called on this table, so it has a base but no page entries, and the result
    // is an empty URL rather than the bare base.
    report::CReportUrlTable withoutSettings(L"http://default.example/safei18n/");
    EXPECT_EQ(report::BuildResultReportUrl(config::kResultOk, withoutSettings), L"");
}

TEST_F(ResultReportTest, ParametersAreEscapedForTheQuery) {
    config::SuiteInfo().suiteChannel = L"a&b c";
    config::Config().errorLink = L"http://errors.example/err.htm?";
    std::wstring url = report::BuildResultReportUrl(config::kResultExtractionFailed, report::ReportUrls());
    // Unescaped, the "&" in the channel would end the value early and start a second parameter
    // named "b c".
    EXPECT_NE(url.find(L"&ch=a%26b%20c"), std::wstring::npos) << url;
    EXPECT_EQ(url.find(L"&b "), std::wstring::npos) << url;
}

TEST_F(ResultReportTest, ReportsReachTheServer) {
    LoopbackHttpServer& server = ReportEnvironment::Server();
    // Earlier tests may have sent requests to the same server, so the new ones start at index
    // before.
    size_t before = server.Requests().size();
    report::SendResultReport(config::kResultOk);
    config::Config().errorLink = server.Url(L"/inst/err.htm?");
    report::SendResultReport(config::kResultDatabaseNewer);
    config::Config().errorLink.clear();
    report::SendResultReport(config::kResultFileMissing);  // no error page: nothing is requested

    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests[before],
              std::string("/safei18n/off_vdb.htm?dt=bd&dv=1700000000&prod=th&") + kReportParameters);
    EXPECT_EQ(requests[before + 1], std::string("/inst/err.htm?id=115&") + kReportParameters);
}

}  // namespace
