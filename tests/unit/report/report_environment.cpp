/*
 * Builds the setting shared by the report tests: one loopback server, one scratch suite folder and
 * fixed suite details matching kReportParameters. SetUp must finish before a test uses the static
 * accessors, which dereference g_server and g_suite.
 */
#include "report_environment.h"

#include <memory>

#include "config/installer_config.h"
#include "config/suite_info.h"
#include "report/launch_hooks.h"
#include "report/url_table.h"
#include "test_files.h"

namespace {

std::unique_ptr<LoopbackHttpServer> g_server;
std::unique_ptr<ScratchFolder> g_suite;

bool TrustEverything(const std::wstring&) { return true; }

// Registers the environment during static initialization, before the tests run; googletest owns
// the object and deletes it.
const ::testing::Environment* const kRegistered = ::testing::AddGlobalTestEnvironment(new ReportEnvironment);

}  // namespace

LoopbackHttpServer& ReportEnvironment::Server() { return *g_server; }
const std::wstring& ReportEnvironment::SuiteFolder() { return g_suite->path(); }
std::wstring ReportEnvironment::Base() { return g_server->Url(L"/safei18n/"); }

void ReportEnvironment::SetUp() {
    g_server = std::make_unique<LoopbackHttpServer>();
    ASSERT_TRUE(g_server->listening());
    g_suite = std::make_unique<ScratchFolder>();

    static const wchar_t kTexts[] =
        L"\xFEFF[default]\nreport_base=http://default.example/safei18n/\nproduct_code=th\n[en]\ntitle=T\n";
    config::CInstallerConfig& cfg = config::Config();
    // The size is in bytes and leaves out the terminating null character.
    ASSERT_TRUE(cfg.texts.LoadFromBytes(kTexts, sizeof(kTexts) - sizeof(wchar_t)));

    config::CSuiteInfo& suite = config::SuiteInfo();
    suite.suiteFolder = g_suite->path();
    suite.machineId = L"0123456789abcdef0123456789abcdef";
    suite.suiteVersion = L"8.1.0.120";
    suite.suiteLanguage = L"en";
    suite.osDescription = L"6.1-x86";
    suite.suiteChannel = L"offline";

    ASSERT_TRUE(
        WriteSettingsModule(g_suite->Make(L"i18n\\default\\UrlSettings.dll.locale"), {{1001, Base()}}));
    // The settings module and this hook must be in place before InitReportUrls. The final check
    // proves that the base came from the module, not from report_base in the texts above.
    report::SetTrustCheck(TrustEverything);
    report::InitReportUrls(g_suite->path());
    ASSERT_EQ(report::ReportUrls().Base(), Base());
}

void ReportEnvironment::TearDown() {
    report::SetTrustCheck(nullptr);
    g_server.reset();
    g_suite.reset();
}
