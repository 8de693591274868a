#pragma once
// The parameters every report carries, taken from the suite detection.
#include <string>

namespace report {

// Already escaped for a URL query.
struct ReportParameters {
    std::wstring mid;
    std::wstring ver;
    std::wstring lan;
    std::wstring os;
    std::wstring ch;
};

// Reads config::SuiteInfo(); call after the suite detection.
ReportParameters CurrentReportParameters();

}  // namespace report
