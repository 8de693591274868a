#pragma once
// The installation result report.
#include <string>

#include "config/result_codes.h"
#include "report/url_table.h"

namespace report {

constexpr unsigned long kResultReportWaitMs = 10000;

// The address of the result report for code (kResultOk: a success): the suite's "off_vdb.htm" page for
// a success, the embedded "err_link" page with the code otherwise. Empty when there is no
// page to request (no settings file, or an empty err_link). Reads the configuration and the
// suite detection; call after start-up.
std::wstring BuildResultReportUrl(config::ResultCode code, const CReportUrlTable& urls);

}  // namespace report
