// The main window's decisions that need no window: its database lines and the options
// panel's target-drive verdict.
#include <gtest/gtest.h>

#include "config/installer_config.h"
#include "windows/database_lines.h"
#include "windows/target_drive.h"

using windows::MakeDatabaseLines;

// The first engine wins when both flags are set, and the date comes from the chosen engine's own
// stamp: with only the first flag and stamps 0 and 1457480645 the date stays empty. Without a flag
// or a format both lines are empty, whatever the stamps say.
TEST(DatabaseLines, EngineNameAndDateByPayload) {
    const std::wstring englishFormat = L"%s Virus Database";
    // The stamp counts seconds since 1970 and falls on 8 March 2016, 23:44:05 UTC, so zones
    // further east already have the 9th. Taking the expected date from the same function keeps the
    // rows valid in every zone.
    const std::wstring date2016 = windows::LocalDateOf(1457480645);
    ASSERT_EQ(date2016.size(), 10u);
    EXPECT_EQ(date2016.substr(0, 8), L"2016-03-") << "the day depends on the local time zone";
    struct Case {
        std::wstring format;
        uint32_t flags;
        std::wstring first, second;
        std::wstring name, date;
    };
    const Case cases[] = {
        {englishFormat, config::kPayloadFirstEngine, L"1457480645", L"0", L"Bitdefender Virus Database",
         date2016},
        {englishFormat, config::kPayloadFirstEngine | config::kPayloadSecondEngine, L"1457480645", L"1",
         L"Bitdefender Virus Database", date2016},
        {englishFormat, config::kPayloadSecondEngine, L"0", L"1457480645", L"Avira Virus Database", date2016},
        {englishFormat, config::kPayloadFirstEngine, L"0", L"1457480645", L"Bitdefender Virus Database", L""},
        {englishFormat, config::kPayloadFirstEngine, L"", L"", L"Bitdefender Virus Database", L""},
        {englishFormat, 0, L"1457480645", L"1457480645", L"", L""},
        {L"", config::kPayloadFirstEngine, L"1457480645", L"", L"", L""},
        {L"100%% %s", config::kPayloadFirstEngine, L"0", L"0", L"100% Bitdefender", L""},
        // A format that would read more than the one argument is shown as it stands.
        {L"%s %s %d", config::kPayloadFirstEngine, L"0", L"0", L"%s %s %d", L""},
    };
    for (const Case& c : cases) {
        const windows::DatabaseLines lines = MakeDatabaseLines(c.format, c.flags, c.first, c.second);
        EXPECT_EQ(lines.name, c.name) << "format " << c.format.c_str() << " flags " << c.flags;
        EXPECT_EQ(lines.date, c.date) << "format " << c.format.c_str() << " flags " << c.flags;
    }
}

// The class is judged before the space: a removable drive with 4 GiB free is unsuitable, and so is
// a CD drive whose space is unknown.
TEST(TargetDrive, VerdictByDriveClassAndFreeSpace) {
    struct Case {
        config::DriveClass driveClass;
        bool known;
        ULONGLONG freeBytes;
        int state;
    };
    // A local disk needs more than 300000000 bytes, so exactly that many is too little.
    // 0x100000000 has only zeros in its low 32 bits and would count as an empty disk if the size
    // were cut to 32 bits.
    const Case cases[] = {
        {config::kDriveLocalDisk, true, 300000001ULL, windows::kTargetDriveOk},
        {config::kDriveLocalDisk, true, 300000000ULL, windows::kTargetDriveLowSpace},
        {config::kDriveLocalDisk, true, 0, windows::kTargetDriveLowSpace},
        {config::kDriveLocalDisk, true, 0x100000000ULL, windows::kTargetDriveOk},
        {config::kDriveLocalDisk, false, 0, windows::kTargetDriveOk},  // free space unknown: passes
        {config::kDriveRemovable, true, 0x100000000ULL, windows::kTargetDriveUnsuitable},
        {config::kDriveNetwork, true, 0, windows::kTargetDriveUnsuitable},
        {config::kDriveCdRom, false, 0, windows::kTargetDriveUnsuitable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows::DecideTargetDrive(c.driveClass, c.known, c.freeBytes), c.state)
            << "class " << c.driveClass << " free " << c.freeBytes;
}
