#pragma once
// One line of markup text (skin/markup.h) laid out as runs side by side, aligned at their
// bottom edges; no wrapping. Link runs change colour under the pointer; a click on a
// "button:N" link sends WM_COMMAND N (code 0) to the host, other links open with the shell.
#include <string>
#include <vector>

#include "skin/markup.h"
#include "skin/som_wnd.h"

namespace skin {

class CSomTextWnd : public CSomWnd {
public:
    CSomTextWnd();

    // Same text again: nothing happens (hover and press stay). Else the press is given up,
    // the markup re-parsed and laid out, and the control repainted.
    void SetText(const wchar_t* markup);
    void SetText(const std::wstring& markup) { SetText(markup.c_str()); }
    // printf-style (MS rules: %s takes a wide string); a null format does nothing.
    void SetTextFormat(const wchar_t* format, ...);
    void SetColor(COLORREF color);

    // The default font (font 1 at first) for runs without a font tag; call Layout after it.
    void SetFont(HFONT font) { font_ = font; }
    HFONT Font() const { return font_; }
    // Measures the runs; with the auto-size style the control takes their size (width at
    // most the max width).
    void Layout();
    void SetMaxWidth(int maxWidth) { maxWidth_ = maxWidth; }
    void SetFormat(UINT format) { format_ = format; }
    void SetMultiLine(bool multiLine) { multiLine_ = multiLine; }

    const std::wstring& Text() const { return source_; }
    const std::vector<TextRun>& Runs() const { return runs_; }
    COLORREF Color() const { return color_; }
    int HoverRun() const { return hoverRun_; }
    int PressedRun() const { return pressedRun_; }

    void OnCreate() override;
    void Paint(HDC dc, int clipX, int part) override;
    void OnCaptureLost() override;
    bool OnSetCursor(POINT pt) override;
    // A text with a link takes the keyboard focus; Enter or Space follows its first link.
    bool CanFocus() const override;
    void OnKeyPress() override;
    bool OnLButtonDown(POINT pt) override;
    LRESULT OnLButtonUp(POINT pt) override;
    LRESULT OnLButtonDblClk(POINT pt) override { return OnLButtonDown(pt) ? 1 : 0; }
    LRESULT OnMouseMove(POINT pt) override;
    void OnMouseLeave() override;

    static constexpr COLORREF kHoverColor = 0xFFBC5D;
    static constexpr COLORREF kLinkColor = 0xE59422;
    static constexpr COLORREF kDisabledColor = 0xC7C7C7;

private:
    int RunAt(POINT pt) const;
    void RepaintRun(int index);
    void DrawRun(HDC dc, int index, int clipX);
    COLORREF RunColor(int index) const;
    void Follow(const std::wstring& link);

    std::wstring source_;
    std::vector<TextRun> runs_;
    HFONT font_;
    COLORREF color_ = 0;
    int maxWidth_ = -1;
    int hoverRun_ = -1;
    int pressedRun_ = -1;
    UINT format_ = DT_BOTTOM;
    bool multiLine_ = false;
};

}  // namespace skin
