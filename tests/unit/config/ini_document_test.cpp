#include "config/ini_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using config::CIniDocument;
using config::IniSection;

namespace {

std::vector<char> Utf16(const std::wstring& text, bool byteOrderMark) {
    std::wstring all = byteOrderMark ? L"\xFEFF" + text : text;
    const char* bytes = reinterpret_cast<const char*>(all.data());
    return std::vector<char>(bytes, bytes + all.size() * sizeof(wchar_t));
}

CIniDocument Parse(const std::wstring& text, bool byteOrderMark = false) {
    CIniDocument doc;
    std::vector<char> bytes = Utf16(text, byteOrderMark);
    doc.LoadFromBytes(bytes.data(), bytes.size());
    return doc;
}

}  // namespace

TEST(IniDocument, ByteOrderMarkAndCrLfReadLikePlainLf) {
    CIniDocument plain = Parse(L"[en]\nk=v\nx=1\n");
    CIniDocument marked = Parse(L"[en]\r\nk=v\r\nx=1\r\n", true);
    EXPECT_EQ(plain.Sections(), marked.Sections());
    EXPECT_EQ(plain.SectionNames(), marked.SectionNames());
    EXPECT_EQ(marked.GetValue(L"en", L"k", L"?"), L"v");
}

struct LineCase {
    const wchar_t* text;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* expected;  // null: key absent
};

class IniLineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(IniLineRules, StoresExactlyWhatTheDialectSays) {
    const LineCase& c = GetParam();
    CIniDocument doc = Parse(c.text);
    std::wstring value = doc.GetValue(c.section, c.key, L"<absent>");
    EXPECT_EQ(value, c.expected ? c.expected : L"<absent>") << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniLineRules,
    ::testing::Values(
        // A header followed by more text is still the header.
        LineCase{L"[en] trailing words\nk=v\n", L"en", L"k", L"v"},
        // A header with a leading blank is not one; the key lands in the previous section.
        LineCase{L"[a]\n [en]\nk=v\n", L"a", L"k", L"v"},
        LineCase{L"[a]\n [en]\nk=v\n", L"en", L"k", nullptr},
        // Blanks around "=" belong to key and value.
        LineCase{L"[s]\nkey = value\n", L"s", L"key ", L" value"},
        LineCase{L"[s]\nkey = value\n", L"s", L"key", nullptr},
        // Everything after the first "=" is the value.
        LineCase{L"[s]\na=b=c\n", L"s", L"a", L"b=c"},
        // A value is cut at the line end; a continuation without "=" is ignored.
        LineCase{L"[s]\na=first\nsecond line\nb=2", L"s", L"a", L"first"},
        LineCase{L"[s]\na=first\nsecond line\nb=2", L"s", L"b", L"2"},
        // No comment syntax: ";k=v" is a key beginning with a semicolon.
        LineCase{L"[s]\n;k=v\n", L"s", L";k", L"v"},
        // Trailing blanks and tabs go; leading ones stay.
        LineCase{L"[s]\nk= v \t\r\n", L"s", L"k", L" v"},
        // Later duplicates win.
        LineCase{L"[s]\nk=1\nk=2\n", L"s", L"k", L"2"},
        // Names are case-sensitive.
        LineCase{L"[zh-TW]\nk=v\n", L"zh-tw", L"k", nullptr},
        // Empty section name is allowed.
        LineCase{L"[]\nk=v\n", L"", L"k", L"v"},
        // Keys before any header go to the section with the empty name.
        LineCase{L"k=v\n[s]\n", L"", L"k", L"v"}));

TEST(IniDocument, RepeatedHeaderMergesAndIsListedTwice) {
    CIniDocument doc = Parse(L"[ru]\na=1\n[en]\nb=2\n[ru]\nc=3\n");
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::wstring>{L"ru", L"en", L"ru"}));
    IniSection ru;
    ASSERT_TRUE(doc.SelectSection(L"ru", ru));
    EXPECT_EQ(ru, (IniSection{{L"a", L"1"}, {L"c", L"3"}}));
}

TEST(IniDocument, SectionsIterateInCodeUnitOrder) {
    CIniDocument doc = Parse(L"[p]\ncmd2=b\ncmd10=x\ncmd1=a\n");
    IniSection p;
    ASSERT_TRUE(doc.SelectSection(L"p", p));
    std::vector<std::wstring> keys;
    for (const auto& kv : p) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"cmd1", L"cmd10", L"cmd2"}));
}

TEST(IniDocument, LoadFailsWithoutHeaderAndKeepsEarlierContent) {
    CIniDocument doc = Parse(L"[en]\nk=v\n");
    std::vector<char> headerless = Utf16(L"a=b\nc=d\n", false);
    EXPECT_TRUE(doc.LoadFromBytes(headerless.data(), headerless.size()));  // earlier header still counts
    CIniDocument empty;
    EXPECT_FALSE(empty.LoadFromBytes(headerless.data(), headerless.size()));
    EXPECT_TRUE(empty.SectionNames().empty());
}

TEST(IniDocument, ResourcesOfAMillionBytesAreRefusedWhole) {
    std::wstring text = L"[big]\nk=v\n";
    std::vector<char> bytes = Utf16(text, false);
    bytes.resize(CIniDocument::kMaxResourceBytes - 1, '\0');  // largest accepted size
    CIniDocument accepted;
    EXPECT_TRUE(accepted.LoadFromBytes(bytes.data(), bytes.size()));
    bytes.resize(CIniDocument::kMaxResourceBytes, '\0');
    CIniDocument refused;
    EXPECT_FALSE(refused.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_FALSE(refused.HasSection(L"big"));
}

TEST(IniDocument, OddByteCountIsStillTerminated) {
    std::vector<char> bytes = Utf16(L"[s]\nk=v", false);
    bytes.push_back('x');  // half a code unit at the end: the zeroed tail completes it
    CIniDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(doc.GetValue(L"s", L"k", L""), L"vx");
}

TEST(IniDocument, MissingResourceIsAFailure) {
    CIniDocument doc;
    EXPECT_FALSE(doc.LoadIniResource(9999));
}

struct IntCase {
    const wchar_t* text;
    int expected;
};

TEST(IniDocument, IntegersReadLikeTheSuiteReadsThem) {
    const IntCase cases[] = {{L"42", 42}, {L"  -7x", -7}, {L"+3", 3}, {L"abc", 0}, {L"", 0}, {L"12 34", 12}};
    for (const IntCase& c : cases) {
        CIniDocument doc = Parse(std::wstring(L"[s]\nn=") + c.text + L"\n");
        EXPECT_EQ(doc.GetIntValue(L"s", L"n", 99), c.expected) << c.text;
    }
    CIniDocument doc = Parse(L"[s]\n");
    EXPECT_EQ(doc.GetIntValue(L"s", L"absent", 99), 99);
    EXPECT_EQ(doc.GetIntValue(L"nosection", L"n", -1), -1);
}
