#pragma once
// Gives a button a tool tip while the pointer is over it: the tool is registered on enter and
// removed on leave, so tip-enabled buttons of one host share tool ids one after the other.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "skin/som_wnd_manager_iface.h"

namespace skin {

template <typename TButton>
class CSomWndTipImpl : public TButton {
public:
    void SetToolTip(const std::wstring& text) { toolTip_ = text; }
    const std::wstring& ToolTip() const { return toolTip_; }

    void OnMouseEnter(POINT pt) override {
        if (!toolTip_.empty() && this->Manager()) this->Manager()->AddToolTip(this, 0, nullptr);
        TButton::OnMouseEnter(pt);
    }
    void OnMouseLeave() override {
        if (this->Manager()) this->Manager()->RemoveToolTips(this);
        TButton::OnMouseLeave();
    }
    void GetToolTipText(int subTool, NMTTDISPINFOW* info) override {
        info->lpszText = const_cast<wchar_t*>(toolTip_.c_str());
    }

private:
    std::wstring toolTip_;
};

}  // namespace skin
