#pragma once
// The engines' databases below the suite's engine folder: whether they are installed, when
// they were last updated, and whether the installed ones are newer than those this program
// carries. These checks read the suite folder from the registry themselves. Entry thread.
#include <string>

namespace install {

enum Engine : int { kEngineBitdefender = 1, kEngineAvira = 2 };

enum DatabaseState : int {
    kNoDatabaseInstalled = 0,
    kDatabaseNotNewer = 1,
    kInstalledDatabaseNewer = 2,  // the program refuses to install (exit or report kResultDatabaseNewer)
};

// The suite folder for the database checks, always ending with "\"; empty when the App
// Paths value is missing, 260 characters or longer, or 259 long without a trailing "\".
std::wstring DatabaseCheckFolder();

bool IsBdDatabasePresent();
bool IsAviraDatabasePresent();

// The run of digits after "Update time GMT:" and any blanks in the engine's update file (the
// first other character ends it). False when the file cannot be read, lacks that line, or engine is unknown;
// time is then unchanged.
bool ReadDatabaseTime(int engine, std::wstring& time);

// Database time order: a longer text is greater; equal lengths compare code unit by unit.
int CompareDatabaseTimes(const std::wstring& a, const std::wstring& b);

// For the engines this program carries (payload flags): 2 when an installed database is
// newer than the embedded one, else 1 when one is installed, else 0.
int GetDatabaseState();

}  // namespace install
