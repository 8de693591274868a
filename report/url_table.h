#pragma once
// The report URL table: the report server's base address and the page entries, read from
// the suite's localised URL settings file.
#include <windows.h>

#include <string>
#include <vector>

namespace report {

// Slots the installer itself requests.
constexpr int kSlotOfflineDatabaseReport = 10;  // "off_vdb.htm"

struct UrlEntry {
    std::wstring base;    // the address the format is appended to (not escaped)
    std::wstring format;  // "%s"/"%d" placeholders for escaped values; empty for whole entries

    bool empty() const { return base.empty() && format.empty(); }
    std::wstring Text() const { return base + format; }
};

class CReportUrlTable {
public:
    static constexpr int kSlotCount = 68;

    // The base a table keeps when no settings file is read.
    explicit CReportUrlTable(std::wstring defaultBase = std::wstring());

    // Takes the base (string 1001), the second base (string 114) and every page entry from a
    // settings module loaded as a data file. A module without string 1001 keeps the base.
    void LoadFrom(HMODULE settings);

    // Finds, checks and reads the suite's settings file; false (table unchanged) when there is
    // none, it fails the launch trust check or cannot be loaded as a data file.
    bool LoadFromSuite(const std::wstring& suiteFolder);

    const std::wstring& Base() const { return base_; }
    // Empty for unknown slots and, without a settings file, for every slot.
    const UrlEntry& Entry(int slot) const;

private:
    std::wstring base_;
    std::vector<UrlEntry> entries_;
};

// The table of the process. Filled once by InitReportUrls (or, if start-up did not, at the first
// report, from the suite folder the suite detection found); read-only afterwards.
const CReportUrlTable& ReportUrls();

// Reads the table for the suite in suiteFolder, with the default base of the embedded
// configuration. Runs once; later calls do nothing. Call on the entry thread after the suite
// detection and the configuration load.
void InitReportUrls(const std::wstring& suiteFolder);

}  // namespace report
