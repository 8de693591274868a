/*
 * Turns markup into runs, draws them, and makes link runs act as buttons. Text flows from SetText
 * through ParseMarkup into runs_, and Layout gives each run the rectangle that painting and hit
 * testing then share. hoverRun_ and pressedRun_ are indexes into runs_, with -1 for none, so they
 * must be reset before runs_ is replaced. A click runs through the capture: the press takes it,
 * the release gives it back, and the link is followed from OnCaptureLost.
 */
#include "skin/som_text_wnd.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdarg>
#include <cwchar>

#include "framework/unique_handle.h"
#include "skin/format_text.h"
#include "skin/paint_resources.h"
#include "skin/som_skin.h"
#include "skin/som_wnd_manager_iface.h"

namespace skin {

// Taking font 1 here can be what first builds the skin's fonts. Only the handle is kept, so after
// BuildFonts it must be set anew.
CSomTextWnd::CSomTextWnd() : font_(SkinFont(SkinFontId::kSmall)) {}

void CSomTextWnd::SetText(const wchar_t* markup) {
    std::wstring text = markup ? markup : L"";
    if (text == source_) return;
    // Cleared before the capture goes, so that losing it acts on no link.
    bool wasPressed = pressedRun_ >= 0;
    hoverRun_ = pressedRun_ = -1;
    if (wasPressed && Manager()) Manager()->ReleaseCapture(this);
    source_ = std::move(text);
    runs_ = ParseMarkup(source_);
    Layout();
    Invalidate();
}

void CSomTextWnd::SetTextFormat(const wchar_t* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    SetText(text);
}

void CSomTextWnd::SetColor(COLORREF color) {
    if (color == color_) return;
    color_ = color;
    Invalidate();
}

void CSomTextWnd::Layout() {
    int height = 0;
    std::vector<SIZE> sizes;
    for (const TextRun& run : runs_) {
        sizes.push_back(MeasureText(run.font ? run.font : font_, run.text));
        height = std::max<int>(height, sizes.back().cy);
    }
    int left = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        // Bottoms line up: runs sized 30 x 16 and 50 x 20 give {0, 4, 30, 20} and {30, 0, 80, 20}.
        runs_[i].rect = {left, height - sizes[i].cy, left + sizes[i].cx, height};
        left += sizes[i].cx;
    }
    if (Style() & kSomAutoSize) {
        // The limit narrows the control only; the run rectangles keep their full width and are cut
        // when drawn.
        int width = maxWidth_ != -1 ? std::min(left, maxWidth_) : left;
        ResizeSelf(width, height);
    }
}

void CSomTextWnd::OnCreate() {
    SetStyleBit(kSomTransparent, true);
    hoverRun_ = pressedRun_ = -1;
    Layout();
}

// Disabled beats hover, hover beats the run's own colour, and a negative colour means the run has
// none.
COLORREF CSomTextWnd::RunColor(int index) const {
    if (!IsEnabled()) return kDisabledColor;
    const TextRun& run = runs_[index];
    if (index == hoverRun_) return kHoverColor;
    if (run.color < 0) return run.link.empty() ? color_ : kLinkColor;
    return static_cast<COLORREF>(run.color) & 0x00FFFFFF;
}

void CSomTextWnd::DrawRun(HDC dc, int index, int clipX) {
    const TextRun& run = runs_[index];
    RECT rect = run.rect;
    if (clipX != -1) {
        // With a clip at 60, a run from 30 to 80 is drawn in 30 to 60, and one starting at 61 is
        // skipped.
        if (rect.left > clipX) return;
        rect.right = std::min<LONG>(rect.right, clipX);
    }
    UINT flags = DT_NOPREFIX | format_;
    if (!multiLine_) flags |= DT_SINGLELINE;
    if (maxWidth_ > 0) flags |= DT_END_ELLIPSIS;

    HFONT runFont = run.font ? run.font : font_;
    fw::UniqueFont underlined;
    if (index == hoverRun_ && run.underline) {
        LOGFONTW description = {};
        ::GetObjectW(runFont, sizeof(description), &description);
        description.lfUnderline = TRUE;
        underlined.reset(::CreateFontIndirectW(&description));
    }
    ::SetTextColor(dc, RunColor(index));
    // Declared after underlined, so it is destroyed first and the temporary font is no longer
    // selected when it is deleted.
    fw::ScopedSelect select(dc, underlined ? underlined.get() : runFont);
    ::DrawTextW(dc, run.text.c_str(), static_cast<int>(run.text.size()), &rect, flags);
}

void CSomTextWnd::Paint(HDC dc, int clipX, int part) {
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = ::GetTextColor(dc);
    int clip = clipX != -1 ? clipX : maxWidth_;
    if (part > 0) {
        if (part - 1 < static_cast<int>(runs_.size())) DrawRun(dc, part - 1, clip);
    } else {
        // The clip box comes back in control coordinates because the manager has moved the
        // viewport origin, so it compares directly with the run rectangles.
        RECT box;
        ::GetClipBox(dc, &box);
        for (size_t i = 0; i < runs_.size(); ++i) {
            RECT overlap;
            if (::IntersectRect(&overlap, &runs_[i].rect, &box)) DrawRun(dc, static_cast<int>(i), clip);
        }
    }
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
}

int CSomTextWnd::RunAt(POINT pt) const {
    for (size_t i = 0; i < runs_.size(); ++i)
        if (::PtInRect(&runs_[i].rect, pt)) return static_cast<int>(i);
    return -1;
}

void CSomTextWnd::RepaintRun(int index) {
    // Parts count from 1 because part 0 means the whole control.
    if (index >= 0 && index < static_cast<int>(runs_.size())) Invalidate(&runs_[index].rect, index + 1);
}

LRESULT CSomTextWnd::OnMouseMove(POINT pt) {
    int index = RunAt(pt);
    if (index < 0) return 0;
    int before = hoverRun_;
    if (runs_[index].link.empty()) {
        hoverRun_ = -1;
    } else if (index != hoverRun_) {
        hoverRun_ = index;
        RepaintRun(index);
    }
    if (before >= 0) RepaintRun(before);
    return 0;
}

void CSomTextWnd::OnMouseLeave() {
    if (hoverRun_ < 0) return;
    int before = hoverRun_;
    hoverRun_ = -1;
    RepaintRun(before);
}

bool CSomTextWnd::OnLButtonDown(POINT pt) {
    int index = RunAt(pt);
    if (index < 0) return pressedRun_ >= 0;
    int before = pressedRun_;
    if (runs_[index].link.empty()) {
        pressedRun_ = -1;
    } else if (index != pressedRun_) {
        pressedRun_ = index;
        RepaintRun(index);
        if (Manager()) Manager()->SetCapture(this);
    }
    if (before >= 0) RepaintRun(before);
    return pressedRun_ >= 0;
}

LRESULT CSomTextWnd::OnLButtonUp(POINT pt) {
    // Read first: releasing the capture runs OnCaptureLost before it returns, and that clears
    // pressedRun_.
    bool wasPressed = pressedRun_ >= 0;
    if (wasPressed && Manager()) Manager()->ReleaseCapture(this);
    return wasPressed ? 1 : 0;
}

void CSomTextWnd::OnCaptureLost() {
    if (pressedRun_ < 0) return;
    int pressed = pressedRun_;
    // Cleared before Follow, whose command can lead back into this control.
    pressedRun_ = -1;
    RepaintRun(pressed);
    // The link under the pointer at release, which need not be the one pressed.
    if (hoverRun_ >= 0) Follow(runs_[hoverRun_].link);
}

void CSomTextWnd::Follow(const std::wstring& link) {
    if (link.size() >= 7 && _wcsnicmp(link.c_str(), L"button:", 7) == 0) {
        const wchar_t* number = link.c_str() + 7;
        // Both "button:0x1F" and "button:31" give 31; text that is no number gives 0. The id is
        // taken before the command goes out because the host may set a new text in response, and
        // link lies in runs_.
        long id = (number[0] == L'0' && (number[1] == L'x' || number[1] == L'X'))
                      ? wcstol(number + 2, nullptr, 16)
                      : wcstol(number, nullptr, 10);
        if (Manager()) Manager()->NotifyCommand(this, 0, static_cast<uint16_t>(id));
        return;
    }
    // Best effort: a link the shell cannot open is not reported.
    ::ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool CSomTextWnd::CanFocus() const {
    if (!IsVisible() || !IsEnabled()) return false;
    for (const TextRun& run : runs_)
        if (!run.link.empty()) return true;
    return false;
}

void CSomTextWnd::OnKeyPress() {
    for (const TextRun& run : runs_) {
        if (run.link.empty()) continue;
        Follow(run.link);
        // Must return at once: the command may have replaced runs_, which the loop walks.
        return;
    }
}

bool CSomTextWnd::OnSetCursor(POINT pt) {
    int index = RunAt(pt);
    return index >= 0 && !runs_[index].link.empty();
}

}  // namespace skin
