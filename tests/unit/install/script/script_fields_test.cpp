/*
 * Pins the parsing rules beneath the script actions: how a value is cut into fields at the bars,
 * and how root names turn into key handles and back. Nothing here opens a registry key.
 */
#include "install/script/script_fields.h"

#include <gtest/gtest.h>

#include "install/script/reg_key_spec.h"

namespace install {
namespace {

using Fields = std::vector<std::wstring>;

TEST(SplitFields, KeepsEmptyMiddleFieldsAndTrimsOnlyBeforeSeparators) {
    // A separator closes a field, and what follows the last one counts only if it is not empty. So
    // "a|b|" gives two fields, "|" gives one empty field and "" gives none.
    struct Case {
        const wchar_t* value;
        Fields fields;
    } cases[] = {
        {L"terminate|KvSafeTray.exe", {L"terminate", L"KvSafeTray.exe"}},
        {L"a||b", {L"a", L"", L"b"}},
        {L"a|b|", {L"a", L"b"}},
        {L"a \t\r\n|b ", {L"a", L"b "}},  // the last field is taken unchanged
        {L"single", {L"single"}},
        {L"", {}},
        {L"|", {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitFields(c.value), c.fields) << std::wstring(c.value).size();
}

TEST(RootKeys, NamesAreLookedUpWithoutCaseAndTurnBackIntoShortNames) {
    EXPECT_EQ(RootKeyFromName(L"hklm"), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(RootKeyFromName(L"HKEY_CURRENT_USER"), HKEY_CURRENT_USER);
    EXPECT_EQ(RootKeyFromName(L"hkcc"), HKEY_CURRENT_CONFIG);
    EXPECT_EQ(RootKeyFromName(L"HKXX"), nullptr);
    EXPECT_EQ(RootKeyName(HKEY_USERS), L"HKU");
    EXPECT_EQ(RootKeyName(HKEY_CLASSES_ROOT), L"HKCR");
    // Without the fourth argument a key is addressed in the 32-bit registry view; passing true
    // selects the 64-bit one.
    EXPECT_EQ(RegKeySpec::Make(L"HKLM", L"x").view, static_cast<REGSAM>(KEY_WOW64_32KEY));
    EXPECT_EQ(RegKeySpec::Make(L"HKLM", L"x", L"", true).view, static_cast<REGSAM>(KEY_WOW64_64KEY));
}

}  // namespace
}  // namespace install
