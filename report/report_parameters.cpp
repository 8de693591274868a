/*
 * Copies the suite detection's fields into escaped report values; the braces fill ReportParameters
 * by position, so a swapped pair would still compile and send wrong values.
 */
#include "report/report_parameters.h"

#include "config/suite_info.h"
#include "report/url_text.h"

namespace report {

ReportParameters CurrentReportParameters() {
    const config::CSuiteInfo& suite = config::SuiteInfo();
    return {EscapeQueryValue(suite.machineId), EscapeQueryValue(suite.suiteVersion),
            EscapeQueryValue(suite.suiteLanguage), EscapeQueryValue(suite.osDescription),
            EscapeQueryValue(suite.suiteChannel)};
}

}  // namespace report
