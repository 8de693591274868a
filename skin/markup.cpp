/*
 * Turns markup into styled runs in one pass from left to right. Plain characters gather in
 * pending_; a complete tag first flushes them with the styles then on top of the stacks, and only
 * afterwards changes a stack. Each kind of style has its own stack, so tags of different kinds may
 * overlap without nesting.
 */
#include "skin/markup.h"

#include <cwchar>

#include "skin/som_skin.h"

namespace skin {
namespace {

// A style stack whose bottom entry is never removed.
template <typename T>
class StyleStack {
public:
    explicit StyleStack(T bottom) : entries_{bottom} {}
    void Push(T value) { entries_.push_back(value); }
    // A surplus closing tag changes nothing, and Top() always has an entry to return.
    void Pop() {
        if (entries_.size() > 1) entries_.pop_back();
    }
    T Top() const { return entries_.back(); }

private:
    std::vector<T> entries_;
};

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix, std::wstring* rest = nullptr) {
    size_t length = wcslen(prefix);
    if (text.size() < length || _wcsnicmp(text.c_str(), prefix, length) != 0) return false;
    if (rest) *rest = text.substr(length);
    return true;
}

class MarkupParser {
public:
    // For example, "a{&#color=#FF}b{&#/color}c" gives three runs: a with colour -1, b with 255 and
    // c with -1 again.
    std::vector<TextRun> Parse(const std::wstring& markup) {
        size_t i = 0;
        while (i < markup.size()) {
            size_t close = std::wstring::npos;
            if (markup.compare(i, 3, L"{&#") == 0) close = markup.find(L'}', i + 3);
            if (close == std::wstring::npos) {
                pending_ += markup[i++];
                continue;
            }
            Flush();
            ApplyTag(markup.substr(i + 3, close - (i + 3)));
            i = close + 1;
        }
        Flush();
        // The runs are moved out, so a parser serves a single call; ParseMarkup makes a new one
        // each time.
        return std::move(runs_);
    }

private:
    // Without pending text nothing is added, so adjacent tags leave no empty runs.
    void Flush() {
        if (pending_.empty()) return;
        TextRun run;
        run.text = std::move(pending_);
        run.font = fonts_.Top();
        run.link = links_.Top();
        // Inside a link only the link colour counts, even while it is still -1; a surrounding
        // "color=" has no effect there.
        run.color = run.link.empty() ? colors_.Top() : linkColors_.Top();
        run.underline = underlines_.Top();
        runs_.push_back(std::move(run));
        pending_.clear();
    }

    // Prefixes in this order, so "/a..." (but not "/acolor") closes a link.
    void ApplyTag(const std::wstring& body) {
        std::wstring value;
        if (StartsWithNoCase(body, L"a=", &value))
            links_.Push(value);
        else if (StartsWithNoCase(body, L"underline"))
            underlines_.Push(true);
        else if (StartsWithNoCase(body, L"/underline"))
            underlines_.Pop();
        else if (StartsWithNoCase(body, L"acolor=", &value))
            linkColors_.Push(ParseMarkupColor(value));
        else if (StartsWithNoCase(body, L"/acolor"))
            linkColors_.Pop();
        else if (StartsWithNoCase(body, L"/a"))
            links_.Pop();
        else if (StartsWithNoCase(body, L"font=", &value))
            PushFont(wcstol(value.c_str(), nullptr, 10));
        else if (StartsWithNoCase(body, L"/font"))
            fonts_.Pop();
        else if (StartsWithNoCase(body, L"color=", &value))
            colors_.Push(ParseMarkupColor(value));
        else if (StartsWithNoCase(body, L"/color"))
            colors_.Pop();
    }

    // Numbers outside 1 to kSkinFontCount, including the 0 that wcstol returns for unreadable
    // text, push nothing.
    void PushFont(long number) {
        if (number >= 1 && number <= kSkinFontCount) fonts_.Push(SkinFontByNumber(static_cast<int>(number)));
    }

    std::wstring pending_;
    std::vector<TextRun> runs_;
    StyleStack<HFONT> fonts_{nullptr};
    StyleStack<int32_t> colors_{-1};
    StyleStack<int32_t> linkColors_{-1};
    StyleStack<std::wstring> links_{std::wstring()};
    StyleStack<bool> underlines_{false};
};

}  // namespace

int32_t ParseMarkupColor(const std::wstring& value) {
    const wchar_t* text = value.c_str();
    // The digits form a COLORREF, with red in the lowest byte: "#0000FF" is red, not blue as in
    // web notation.
    if (text[0] == L'#') return static_cast<int32_t>(wcstol(text + 1, nullptr, 16));
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        return static_cast<int32_t>(wcstol(text + 2, nullptr, 16));
    return static_cast<int32_t>(wcstol(text, nullptr, 10));
}

std::vector<TextRun> ParseMarkup(const std::wstring& markup) { return MarkupParser().Parse(markup); }

}  // namespace skin
