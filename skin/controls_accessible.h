#pragma once
// What screen readers see of a window drawn with windowless controls: the window's client
// object (answered to WM_GETOBJECT) whose children are simple elements, one per item its host
// lists at the moment of each call (visible controls with their names, roles, states and
// values). The window itself is described by the system's standard object. Host thread only
// (clients in other processes reach it through COM's marshalling on that thread).
#include <windows.h>
// After windows.h, whose types it needs.
#include <oleacc.h>

#include <string>
#include <vector>

#include "skin/som_clickable.h"
#include "skin/som_text_wnd.h"
#include "skin/som_wnd.h"

namespace skin {

struct AccessibleItem {
    CSomWnd* control;  // its rectangle is the element's place; not owned
    std::wstring name;
    LONG role;           // ROLE_SYSTEM_...
    LONG state;          // STATE_SYSTEM_... beyond focusable/focused, which come from the control
    std::wstring value;  // empty: none
};

// What a reader hears of a markup line: its runs' text without the markup.
std::wstring PlainText(const CSomTextWnd& line);
// A button's unavailable, hot and pressed states.
LONG ButtonState(const CSomClickable& button);

class IAccessibleItems {
public:
    virtual ~IAccessibleItems() = default;
    // In the order a reader should walk them; child ids are positions from 1.
    virtual std::vector<AccessibleItem> AccessibleItems() = 0;
    // The control Enter would press, or null.
    virtual CSomWnd* FocusedControl() = 0;
};

class CControlsAccessible final : public IAccessible {
public:
    // Reference count 1, owned by the host through Release.
    CControlsAccessible(HWND window, IAccessibleItems* items);
    CControlsAccessible(const CControlsAccessible&) = delete;
    CControlsAccessible& operator=(const CControlsAccessible&) = delete;

    // The reply to WM_GETOBJECT with OBJID_CLIENT (0 when the system's support is missing).
    LRESULT Answer(WPARAM wParam);
    // The host is going: later calls from clients that still hold the object fail.
    void Disconnect();
    // The child id of control now, CHILDID_SELF when it is not listed.
    LONG ChildIdOf(const CSomWnd* control);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDispatch: not offered (clients use the IAccessible methods)
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // IAccessible
    STDMETHODIMP get_accParent(IDispatch** parent) override;
    STDMETHODIMP get_accChildCount(long* count) override;
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** dispatch) override;
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) override;
    STDMETHODIMP get_accValue(VARIANT child, BSTR* value) override;
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* description) override;
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override;
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override;
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* help) override;
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    STDMETHODIMP get_accFocus(VARIANT* child) override;
    STDMETHODIMP get_accSelection(VARIANT* children) override;
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override;
    STDMETHODIMP accSelect(long flags, VARIANT child) override;
    STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* end) override;
    STDMETHODIMP accHitTest(long x, long y, VARIANT* child) override;
    STDMETHODIMP accDoDefaultAction(VARIANT child) override;
    STDMETHODIMP put_accName(VARIANT, BSTR) override;
    STDMETHODIMP put_accValue(VARIANT, BSTR) override;

private:
    ~CControlsAccessible();
    // The system's object for the client area, made at first use; null when unavailable.
    IAccessible* Standard();
    // S_OK with the item of a child id, E_INVALIDARG for an unknown id, S_FALSE for the window
    // itself, RPC_E_DISCONNECTED after Disconnect.
    HRESULT Find(const VARIANT& child, AccessibleItem& item);

    LONG references_ = 1;
    HWND window_;
    IAccessibleItems* items_;  // null once disconnected
    IAccessible* standard_ = nullptr;
};

// The client object of one host window, made at the first request for it: the answer to
// WM_GETOBJECT, the events that keep readers up to date, and the object's end with the window
// (readers may still hold it; it then answers nothing).
class CAccessibleHost {
public:
    CAccessibleHost() = default;
    CAccessibleHost(const CAccessibleHost&) = delete;
    CAccessibleHost& operator=(const CAccessibleHost&) = delete;
    ~CAccessibleHost() { Disconnect(); }

    // For WM_GETOBJECT: the client object's reply; handled false for the other objects (the
    // frame, the caret ... stay the system's) or when the system's support is missing.
    LRESULT OnGetObject(HWND window, IAccessibleItems* items, WPARAM wParam, LPARAM lParam, bool& handled);
    // Tells readers that event happened to control; nothing while no reader asked yet.
    void Notify(HWND window, DWORD event, const CSomWnd* control);
    // On WM_DESTROY.
    void Disconnect();

private:
    CControlsAccessible* object_ = nullptr;  // one reference
};

}  // namespace skin
