#pragma once
// The result record: what the last run did, for deployment tools' detection rules. A key of
// the program's own, HKLM "SOFTWARE\Tarvo Halvex\OfflineUpdate" in the 32-bit view (apart
// from the suite's "SOFTWARE\TarvoHalvex" keys). Every value is described in
// docs/deploying.md.
#include <string>

namespace app {

constexpr wchar_t kResultRecordKey[] = L"SOFTWARE\\Tarvo Halvex\\OfflineUpdate";

struct ResultRecord {
    std::wstring lastRun;  // local time, "YYYY-MM-DDThh:mm:ss+hh:mm"
    unsigned long lastResult = 0;
    unsigned long packageBdTime = 0;
    unsigned long packageAviraTime = 0;
    unsigned long installedBdTime = 0;
    unsigned long installedAviraTime = 0;
    bool rebootPending = false;
    std::wstring packageVersion;  // this program's file version, "" when it has none
    std::wstring packageKind;     // "full" or "delta"
    std::wstring deltaBase;       // a delta's base found installed (its identity), else ""
};

// The record of a run that ended with exitCode: the times of the carried and of the
// installed databases as they are now, and rebootPending as given.
ResultRecord CollectResultRecord(int exitCode, bool rebootPending);

// Writes every value of record; best effort (a failure is logged and otherwise ignored).
void WriteResultRecord(const ResultRecord& record);

// A database time as the number the record holds: the decimal text's value, 0 when the text
// is not a plain decimal number of at most 4294967295.
unsigned long DatabaseTimeValue(const std::wstring& time);

// The current local time in ISO 8601 with the offset from UTC.
std::wstring LocalTimeIso8601();

}  // namespace app
