/*
 * Gathers what a finished run did into one ResultRecord and writes it to the registry. The session
 * first maps the exit code to an outcome with OutcomeOf, then passes it to CollectResultRecord,
 * and hands the result to WriteResultRecord. Collecting reads the configuration and the installed
 * databases as they stand at that moment, so it has to come after the run's work is done.
 */
#include "app/result_record.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "install/delta/delta_release.h"
#include "install/engine_database.h"

namespace app {
namespace {

using config::DatabaseTimeValue;

// A time that cannot be read is recorded as 0 rather than stopping the record.
unsigned long InstalledTime(int engine) {
    std::wstring time;
    return install::ReadDatabaseTime(engine, time) ? DatabaseTimeValue(time) : 0;
}

LONG SetDword(HKEY key, const wchar_t* name, unsigned long value) {
    const DWORD data = value;
    return ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}

// REG_SZ data is counted in bytes with its terminator: "full" is (4 + 1) * 2 = 10 bytes.
LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

const wchar_t* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::kInstalled:
            return L"installed";
        case RunOutcome::kCurrent:
            return L"current";
        case RunOutcome::kRolledBack:
            return L"rolledback";
        case RunOutcome::kNone:
            return L"none";
        case RunOutcome::kFailed:
            break;
    }
    return L"failed";
}

// A failure code overrides endedWell, so callers may pass the outcome of a good run without
// checking the code first.
RunOutcome OutcomeOf(config::ResultCode exitCode, RunOutcome endedWell) {
    if (exitCode != config::kResultOk && exitCode != config::kResultRestartRequired)
        return RunOutcome::kFailed;
    return endedWell;
}

// The clock is read once and the local time is derived from that reading; two separate readings
// could straddle a second and spoil the offset.
std::wstring LocalTimeIso8601() {
    SYSTEMTIME utc = {};
    SYSTEMTIME local = {};
    ::GetSystemTime(&utc);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    FILETIME utcFile = {};
    FILETIME localFile = {};
    ::SystemTimeToFileTime(&utc, &utcFile);
    ::SystemTimeToFileTime(&local, &localFile);
    // The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32
    // is undefined.
    const auto ticks = [](const FILETIME& t) {
        return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                      t.dwLowDateTime);
    };
    // FILETIME counts 100 ns units, so 600,000,000 of them make a minute. A zone at +05:30 differs
    // by 198,000,000,000 units, which gives 330 minutes.
    const long long offsetMinutes = (ticks(localFile) - ticks(utcFile)) / (10000000LL * 60);
    // The sign is printed separately, so hours and minutes are taken from the absolute value: -210
    // becomes 210, then 3 and 30, printed as "-03:30". Dividing -210 directly would put a minus on
    // both parts.
    const long long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    wchar_t text[40] = {};
    // The result has 25 characters; the limit of 39 in a zeroed array of 40 leaves the last
    // element as terminator in any case.
    _snwprintf(text, 39, L"%04u-%02u-%02uT%02u:%02u:%02u%lc%02d:%02d", local.wYear, local.wMonth, local.wDay,
               local.wHour, local.wMinute, local.wSecond, offsetMinutes < 0 ? L'-' : L'+',
               static_cast<int>(magnitude / 60), static_cast<int>(magnitude % 60));
    return text;
}

ResultRecord CollectResultRecord(config::ResultCode exitCode, RunOutcome outcome, bool rebootPending) {
    ResultRecord record;
    record.lastRun = LocalTimeIso8601();
    record.lastResult = static_cast<unsigned long>(exitCode);
    record.packageBdTime = DatabaseTimeValue(config::Config().firstEngineTime);
    record.packageAviraTime = DatabaseTimeValue(config::Config().secondEngineTime);
    record.installedBdTime = InstalledTime(install::kEngineBitdefender);
    record.installedAviraTime = InstalledTime(install::kEngineAvira);
    record.rebootPending = rebootPending;
    const unsigned long identity = config::Config().releaseIdentity;
    // An identity of 0 means that no release was read, and is stored as empty text instead of "0".
    record.packageVersion = identity ? std::to_wstring(identity) : std::wstring();
    record.lastOutcome = OutcomeName(outcome);
    const install::ReleaseKindNote& kind = install::RunReleaseKind();
    // The || binds tighter than the ?:, so either source saying delta is enough for "delta".
    record.packageKind = kind.delta || config::Config().deltaRelease ? L"delta" : L"full";
    record.deltaBase = kind.base;
    return record;
}

void WriteResultRecord(const ResultRecord& record) {
    fw::UniqueHkey key;
    const LONG opened = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kResultRecordKey, 0, nullptr, 0,
                                          KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.put(), nullptr);
    if (opened != ERROR_SUCCESS) {
        fw::LogStep(L"result record: key cannot be created (error %ld)", opened);
        return;
    }
    LONG failed = ERROR_SUCCESS;
    // Keeps the most recent error and lets the remaining values be written, so one failure does
    // not cost the rest of the record. A later success does not clear it.
    const auto note = [&failed](LONG result) {
        if (result != ERROR_SUCCESS) failed = result;
    };
    note(SetText(key.get(), L"LastRun", record.lastRun));
    note(SetDword(key.get(), L"LastResult", record.lastResult));
    note(SetDword(key.get(), L"PackageBdTime", record.packageBdTime));
    note(SetDword(key.get(), L"PackageAviraTime", record.packageAviraTime));
    note(SetDword(key.get(), L"InstalledBdTime", record.installedBdTime));
    note(SetDword(key.get(), L"InstalledAviraTime", record.installedAviraTime));
    note(SetDword(key.get(), L"RebootPending", record.rebootPending ? 1 : 0));
    note(SetText(key.get(), L"PackageVersion", record.packageVersion));
    note(SetText(key.get(), L"LastOutcome", record.lastOutcome));
    note(SetText(key.get(), L"PackageKind", record.packageKind));
    note(SetText(key.get(), L"DeltaBase", record.deltaBase));
    if (failed != ERROR_SUCCESS)
        fw::LogStep(L"result record: a value could not be written (error %ld)", failed);
    else
        fw::LogStep(
            L"result record: LastResult=%lu LastOutcome=%ls PackageVersion=%ls InstalledBdTime=%lu "
            L"RebootPending=%d at %ls",
            record.lastResult, record.lastOutcome.c_str(), record.packageVersion.c_str(),
            record.installedBdTime, record.rebootPending ? 1 : 0, record.lastRun.c_str());
}

}  // namespace app
