/*
 * Tests the two text steps behind a report URL: percent-escaping a value for a query, and putting
 * values into a format's placeholders.
 */
#include "report/url_text.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeQueryValue, KeepsOnlyUnreservedCharacters) {
    // Other characters are escaped byte by byte as UTF-8, so one Cyrillic letter gives two
    // escapes. U+1F600 is a surrogate pair in UTF-16 and must be joined first to give the four
    // bytes F0 9F 98 80.
    struct Case {
        const wchar_t* value;
        const wchar_t* escaped;
    } cases[] = {
        {L"", L""},
        {L"0123456789abcdef", L"0123456789abcdef"},
        {L"6.1-x86", L"6.1-x86"},
        {L"A_b.c~d-e", L"A_b.c~d-e"},
        {L"a&b=c", L"a%26b%3Dc"},
        {L"two words", L"two%20words"},
        {L"50%#frag?x+y/z", L"50%25%23frag%3Fx%2By%2Fz"},
        {L"Zoduvidid.dll", L"Zoduvidid.dll"},
        {L"файл.dll", L"%D1%84%D0%B0%D0%B9%D0%BB.dll"},
        {L"\U0001F600", L"%F0%9F%98%80"},
    };
    for (const Case& c : cases) EXPECT_EQ(report::EscapeQueryValue(c.value), c.escaped) << c.value;
}

TEST(FillUrlFormat, FillsPlaceholdersInOrder) {
    // A placeholder without a value becomes empty, surplus values are ignored, and %d takes its
    // value as text just like %s.
    struct Case {
        const wchar_t* format;
        std::initializer_list<std::wstring> values;
        const wchar_t* filled;
    } cases[] = {
        {L"off_vdb.htm?dt=%s&dv=%s", {L"bd", L"17"}, L"off_vdb.htm?dt=bd&dv=17"},
        {L"id=%d&mid=%s", {L"110", L"ab"}, L"id=110&mid=ab"},
        {L"a=%s&b=%s", {L"1"}, L"a=1&b="},
        {L"100%%&x=%s", {L"1"}, L"100%&x=1"},
        {L"keep %x and a trailing %", {L"unused"}, L"keep %x and a trailing %"},
        // A value is never read as a format: its "%s" stays as it is.
        {L"a=%s&b=%s", {L"%s", L"2"}, L"a=%s&b=2"},
    };
    for (const Case& c : cases) EXPECT_EQ(report::FillUrlFormat(c.format, c.values), c.filled) << c.format;
}

}  // namespace
