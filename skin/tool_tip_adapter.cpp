/*
 * Keeps two tables in step, tool id to control part and control to its ids, and mirrors each
 * change to the tool-tip control when one is assigned. Tools are added without text: the control
 * asks for it when a tip is due, and the id in that request leads back to the control that
 * supplies it.
 */
#include "skin/tool_tip_adapter.h"

#include "framework/app_module.h"
#include "skin/som_wnd.h"

namespace skin {

int CSomToolTipAdapter::AddTool(CSomWnd* control, int subTool, const RECT* partRect) {
    auto& subTools = controlTools_[control];
    if (subTools.count(subTool)) return 0;

    // Ids freed by RemoveTools are used again: with 1 and 3 taken, the next tool gets 2.
    int id = 1;
    while (tools_.count(id)) ++id;
    Tool tool = {control, subTool, {kNoPart, 0, 0, 0}};
    if (partRect) tool.part = *partRect;
    tools_[id] = tool;
    subTools[subTool] = id;

    RECT rect = control->Rect();
    if (partRect) {
        // Moves the part to host client coordinates: left 5 in a control at left 100 becomes 105.
        rect = *partRect;
        ::OffsetRect(&rect, control->Rect().left, control->Rect().top);
    }
    if (toolTip_) {
        TOOLINFOW info = {};
        info.cbSize = sizeof(info);
        info.uFlags = 0;
        info.hwnd = owner_;
        info.uId = static_cast<UINT_PTR>(id);
        info.rect = rect;
        info.hinst = fw::Module().Instance();
        info.lpszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    return id;
}

void CSomToolTipAdapter::RemoveTools(CSomWnd* control) {
    auto found = controlTools_.find(control);
    if (found == controlTools_.end()) return;
    for (const auto& entry : found->second) {
        tools_.erase(entry.second);
        if (toolTip_) {
            TOOLINFOW info = {};
            info.cbSize = sizeof(info);
            info.hwnd = owner_;
            info.uId = static_cast<UINT_PTR>(entry.second);
            ::SendMessageW(toolTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
    controlTools_.erase(found);
}

bool CSomToolTipAdapter::HandleGetDispInfo(NMTTDISPINFOW* info) {
    if (info->uFlags & TTF_IDISHWND) return false;
    auto found = tools_.find(static_cast<int>(info->hdr.idFrom));
    // An unknown id leaves info untouched but still counts as handled.
    if (found != tools_.end()) found->second.control->GetToolTipText(found->second.subTool, info);
    return true;
}

}  // namespace skin
