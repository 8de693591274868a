#pragma once
// The tool-tip bookkeeping a control manager carries: which control (and which part of it)
// each tool id of the host's tool-tip control stands for. The host creates the tool-tip
// control and assigns it; without one only the tables are kept.
#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include <map>

namespace skin {

class CSomWnd;

class CSomToolTipAdapter {
public:
    void SetToolTipWindow(HWND toolTip, HWND owner) {
        toolTip_ = toolTip;
        owner_ = owner;
    }
    HWND ToolTipWindow() const { return toolTip_; }

protected:
    // The smallest free positive id, or 0 when (control, subTool) is registered already.
    // The tool rectangle is taken now; a control that moves later keeps the old one.
    int AddTool(CSomWnd* control, int subTool, const RECT* partRect);
    void RemoveTools(CSomWnd* control);
    // TTN_GETDISPINFOW: false for tools registered by window handle, which the host answers.
    bool HandleGetDispInfo(NMTTDISPINFOW* info);

private:
    struct Tool {
        CSomWnd* control;
        int subTool;
        RECT part;  // left == kNoPart: the whole control
    };
    static constexpr LONG kNoPart = static_cast<LONG>(0x80000000);

    std::map<int, Tool> tools_;
    std::map<CSomWnd*, std::map<int, int>> controlTools_;  // control -> subTool -> tool id
    HWND toolTip_ = nullptr;
    HWND owner_ = nullptr;
};

}  // namespace skin
