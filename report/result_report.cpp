/*
 * Builds the address of the result report from the configuration, the suite detection and the
 * table of report pages. A failure code goes to the configured error page with the common
 * parameters; a success goes to the table's page with the payload engine, its time and the product
 * code added.
 */
#include "report/result_report.h"

#include "config/installer_config.h"
#include "report/report_parameters.h"
#include "report/url_text.h"

namespace report {
namespace {

// The engine whose payload this installer carries (the second wins when both are there) and
// its embedded update time.
void PayloadEngine(std::wstring& type, std::wstring& time) {
    const config::CInstallerConfig& cfg = config::Config();
    type.clear();
    time.clear();
    if (cfg.payloadFlags & config::kPayloadFirstEngine) {
        type = L"bd";
        time = cfg.firstEngineTime;
    }
    // A separate test, not an else: with both bits set "av" and its time replace the first
    // engine's, and with neither bit both strings stay empty.
    if (cfg.payloadFlags & config::kPayloadSecondEngine) {
        type = L"av";
        time = cfg.secondEngineTime;
    }
}

std::wstring ProductCode() {
    const config::CInstallerConfig& cfg = config::Config();
    std::wstring code = cfg.texts.GetValue(L"default", L"product_code", L"");
    if (cfg.essentialEdition) code += L'e';
    return code;
}

}  // namespace

std::wstring BuildResultReportUrl(config::ResultCode code, const CReportUrlTable& urls) {
    ReportParameters p = CurrentReportParameters();
    if (code != config::kResultOk) {
        const std::wstring& errorPage = config::Config().errorLink;
        if (errorPage.empty()) return {};
        // No separator is added, so errorLink must itself end where a query can continue, such as
        // with a question mark.
        return errorPage + FillUrlFormat(L"id=%d&mid=%s&ver=%s&lan=%s&os=%s&ch=%s",
                                         {std::to_wstring(code), p.mid, p.ver, p.lan, p.os, p.ch});
    }
    const UrlEntry& page = urls.Entry(kSlotOfflineDatabaseReport);
    if (page.empty()) return {};
    std::wstring type, time;
    PayloadEngine(type, time);
    return page.base +
           FillUrlFormat(page.format, {EscapeQueryValue(type), EscapeQueryValue(time),
                                       EscapeQueryValue(ProductCode()), p.mid, p.ver, p.lan, p.os, p.ch});
}

}  // namespace report
