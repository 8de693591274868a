/*
 * Runs script text with registry entries and compares the machine hive with what the entries ask
 * for. The tests first plant the values and keys they need, run the script, then read back with
 * the fixture's helpers. Entries that must be ignored stand beside valid ones in the same script,
 * so a bad entry is also shown not to stop those after it.
 */
#include <gtest/gtest.h>

#include "actions_fixture.h"

namespace install {
namespace {

using test::KeyExists;
using test::ReadDword;
using test::ReadText;
using test::RunScriptText;
using test::WriteText;

constexpr wchar_t kKey[] = L"SOFTWARE\\VdbActionTest";

TEST(RegistrySection, WritesNumbersAndTextsAsTheScriptSaysOnlyWithTheirFieldCounts) {
    // Verbs, roots and types match without case. Numbers take their leading digits: "12abc" gives
    // 12 and "abc" gives 0. The Short entry has five fields where writevalue needs six, and the
    // Binary and Nowhere entries name a type and a root that are not handled. The section [reg2]
    // is run as well as [reg].
    RunScriptText(
        L"[reg]\n"
        L"a=writevalue|HKLM|SOFTWARE\\VdbActionTest|Number|REG_DWORD|12abc\n"
        L"b=writevalue|hklm|SOFTWARE\\VdbActionTest|Zero|reg_dword|abc\n"
        L"c=writevalue|HKEY_LOCAL_MACHINE|SOFTWARE\\VdbActionTest|Text|REG_SZ|1980-04-11\n"
        L"d=writevalue|HKLM|SOFTWARE\\VdbActionTest|Short|REG_SZ\n"
        L"e=writevalue|HKLM|SOFTWARE\\VdbActionTest|Binary|REG_BINARY|00\n"
        L"f=writevalue|HKXX|SOFTWARE\\VdbActionTest|Nowhere|REG_SZ|x\n"
        L"[reg2]\n"
        L"a=writevalue|HKLM|SOFTWARE\\VdbActionTest|Signed|REG_DWORD|  -3\n");
    DWORD number = 0;
    EXPECT_TRUE(ReadDword(HKEY_LOCAL_MACHINE, kKey, L"Number", number));
    EXPECT_EQ(number, 12u);
    EXPECT_TRUE(ReadDword(HKEY_LOCAL_MACHINE, kKey, L"Zero", number));
    EXPECT_EQ(number, 0u);
    EXPECT_TRUE(ReadDword(HKEY_LOCAL_MACHINE, kKey, L"Signed", number));
    // Leading blanks are skipped and the sign is kept, so "  -3" is stored as 4294967293.
    EXPECT_EQ(number, static_cast<DWORD>(-3));
    std::wstring text;
    EXPECT_TRUE(ReadText(HKEY_LOCAL_MACHINE, kKey, L"Text", text));
    EXPECT_EQ(text, L"1980-04-11");
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kKey, L"Short", text));
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kKey, L"Binary", text));
}

TEST(RegistrySection, DeletesValuesAndKeys) {
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Values", L"Gone", L"1");
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Values", L"Kept", L"1");
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Leaf", L"v", L"1");
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Parent\\Child", L"v", L"1");
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Tree\\Deep\\Deeper", L"v", L"1");
    // Entry 2 has a fifth field where deleteval takes four, so Kept must stay. For deleteemptykey
    // "empty" means without subkeys: Leaf goes although it holds a value, Parent stays because of
    // Child. DeleteKey removes Tree with everything below it.
    RunScriptText(
        L"[reg]\n"
        L"1=deleteval|HKLM|SOFTWARE\\VdbDelete\\Values|Gone\n"
        L"2=deleteval|HKLM|SOFTWARE\\VdbDelete\\Values|Kept|extra\n"
        L"3=deleteemptykey|HKLM|SOFTWARE\\VdbDelete\\Leaf\n"
        L"4=deleteemptykey|HKLM|SOFTWARE\\VdbDelete\\Parent\n"
        L"5=DeleteKey|HKLM|SOFTWARE\\VdbDelete\\Tree\n");
    std::wstring text;
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Values", L"Gone", text));
    EXPECT_TRUE(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Values", L"Kept", text));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Leaf"));  // values, no subkeys
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Parent\\Child"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VdbDelete\\Tree"));
}

TEST(RegistrySection, RemovesTheUninstallCleanUpValueOfTheSuiteFolder) {
    // MD5 of "C:\suite" as UTF-16LE.
    const std::wstring name = L"Tarvosafeuninst_7e66d2d0f6a6ee09f3915ebcf83895a2";
    WriteText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", name, L"x");
    // The section has no entries, so the removal must come from the script run itself and not from
    // a verb.
    RunScriptText(L"[process]\n");
    std::wstring text;
    EXPECT_FALSE(
        ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", name, text));
}

}  // namespace
}  // namespace install
