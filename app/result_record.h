#pragma once
// The result record: what the last run did, for deployment tools' detection rules. A key of
// the program's own, HKLM "SOFTWARE\Tarvo Halvex\OfflineUpdate" in the 32-bit view (apart
// from the suite's "SOFTWARE\TarvoHalvex" keys). Every value is described in
// docs/deploying.md.
#include <string>

#include "config/result_codes.h"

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
    // The identity of the release the run installed from, in decimal; "" when it read none.
    std::wstring packageVersion;
    std::wstring lastOutcome;  // OutcomeName()
    std::wstring packageKind;  // "full" or "delta"
    std::wstring deltaBase;    // a delta's base found installed (its identity), else ""
};

// What a run did, for the record's "LastOutcome".
enum class RunOutcome {
    kInstalled,   // the release's databases were placed
    kCurrent,     // the release was already installed: nothing changed
    kFailed,      // ended with a code other than kResultOk or kResultRestartRequired
    kRolledBack,  // /rollback put the previous set back
    kNone,        // the run installed nothing: an interactive window closed before installing
};

const wchar_t* OutcomeName(RunOutcome outcome);

// The outcome of a run that ended with exitCode: failed for a failure's code, otherwise
// endedWell (what the run did).
RunOutcome OutcomeOf(config::ResultCode exitCode, RunOutcome endedWell);

// The record of a run that ended with exitCode and outcome: the release's times and identity
// (the configuration's, which a silent run took from /src), the installed databases' times as
// they are now, and rebootPending as given.
ResultRecord CollectResultRecord(config::ResultCode exitCode, RunOutcome outcome, bool rebootPending);

// Writes every value of record; best effort (a failure is logged and otherwise ignored).
void WriteResultRecord(const ResultRecord& record);

// The current local time in ISO 8601 with the offset from UTC.
std::wstring LocalTimeIso8601();

}  // namespace app
