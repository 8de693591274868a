// The markup grammar as a table of texts and the runs they give.
#include "skin/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/som_skin.h"

namespace {

struct ExpectedRun {
    const wchar_t* text;
    int font;  // skin font number, 0 = the control's default
    int32_t color;
    const wchar_t* link;
    bool underline;
};

struct MarkupCase {
    const wchar_t* markup;
    std::vector<ExpectedRun> runs;
};

}  // namespace

TEST(Markup, TextsGiveTheseRuns) {
    const MarkupCase cases[] = {
        {L"", {}},
        {L"plain", {{L"plain", 0, -1, L"", false}}},
        {L"{&#color=#0000FF}A{&#/color}B", {{L"A", 0, 0x0000FF, L"", false}, {L"B", 0, -1, L"", false}}},
        {L"{&#font=11}x", {{L"x", 0, -1, L"", false}}},
        {L"{&#FONT=2}x", {{L"x", 2, -1, L"", false}}},
        {L"a{&#b", {{L"a{&#b", 0, -1, L"", false}}},
        {L"{&#/color}{&#/color}x", {{L"x", 0, -1, L"", false}}},
        {L"See {&#a=button:0x1F}{&#acolor=0xffae00}here{&#/acolor}{&#/a}.",
         {{L"See ", 0, -1, L"", false},
          {L"here", 0, 0xffae00, L"button:0x1F", false},
          {L".", 0, -1, L"", false}}},
        {L"{&#font=5}{&#color=0x707070}Installing...{&#/color}",
         {{L"Installing...", 5, 0x707070, L"", false}}},
        // A link takes the link colour, not the text colour; outside it the text colour is back.
        {L"{&#color=255}{&#acolor=#00FF00}{&#a=http://x}L{&#/a}T",
         {{L"L", 0, 0x00FF00, L"http://x", false}, {L"T", 0, 255, L"", false}}},
        // Prefix rules: "/abc" closes a link, "underlined" opens underlining.
        {L"{&#a=q}{&#underlined}u{&#/abc}v{&#/underline}w",
         {{L"u", 0, -1, L"q", true}, {L"v", 0, -1, L"", true}, {L"w", 0, -1, L"", false}}},
        // Unknown tags are dropped but still end the pending run; line breaks are text.
        {L"a{&#bold}b\nc", {{L"a", 0, -1, L"", false}, {L"b\nc", 0, -1, L"", false}}},
        {L"{&#color=zz}x{&#font=3}y{&#/font}z",
         {{L"x", 0, 0, L"", false}, {L"y", 3, 0, L"", false}, {L"z", 0, 0, L"", false}}},
        {L"{&#}x{&#color=12", {{L"x{&#color=12", 0, -1, L"", false}}},
    };
    for (const MarkupCase& c : cases) {
        std::vector<skin::TextRun> runs = skin::ParseMarkup(c.markup);
        ASSERT_EQ(runs.size(), c.runs.size()) << testing::PrintToString(std::wstring(c.markup));
        for (size_t i = 0; i < runs.size(); ++i) {
            const ExpectedRun& want = c.runs[i];
            SCOPED_TRACE(testing::PrintToString(std::wstring(c.markup)) + " run " + std::to_string(i));
            EXPECT_EQ(runs[i].text, want.text);
            EXPECT_EQ(runs[i].font, want.font ? skin::SkinFontByNumber(want.font) : nullptr);
            EXPECT_EQ(runs[i].color, want.color);
            EXPECT_EQ(runs[i].link, want.link);
            EXPECT_EQ(runs[i].underline, want.underline);
        }
    }
}

TEST(Markup, ColourNumbers) {
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"#ff", 0xff},    {L"0xffae00", 0xffae00},
        {L"0XAbC", 0xabc}, {L"123", 123},
        {L"12ab", 12},     {L"#zz", 0},
        {L"", 0},          {L"0x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(skin::ParseMarkupColor(c.first), c.second) << c.first;
}
