#pragma once
// A second user profile that is not logged on: its own NTUSER.dat and UsrClass.dat hives
// (saved from template keys), listed in ProfileList with an expandable profile path. Also a
// four-part built-in identifier. Made before anything builds the per-user manager.
namespace install {
namespace test {

constexpr wchar_t kLoggedOnUser[] = L"S-1-5-21-0-0-0-1000";
constexpr wchar_t kLoggedOnProfile[] = L"C:\\users\\root";
constexpr wchar_t kSecondUser[] = L"S-1-5-21-0-0-0-1001";
constexpr wchar_t kSecondProfile[] = L"C:\\users\\second";
constexpr wchar_t kServiceAccount[] = L"S-1-5-19";

void PrepareSecondProfile();

}  // namespace test
}  // namespace install
