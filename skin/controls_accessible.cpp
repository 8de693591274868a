/*
 * Describes a window's windowless controls to screen readers through IAccessible. CAccessibleHost
 * makes one CControlsAccessible at the first request for the client area, holds one reference to
 * it and raises events through it. Methods that need a child's details go through Find, which asks
 * the host for a fresh item list, so a child id is a position in the current list and not a
 * lasting handle. For the window itself, parent, name and state come from the system's standard
 * object. The item source is not owned, so Disconnect must run before it goes away.
 */
#include "skin/controls_accessible.h"

#include "framework/run_log.h"

namespace skin {
namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}: the import library that defines it is not linked.
constexpr IID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Shared ending of the text getters: no text is reported as S_FALSE with a null string, not as an
// empty one. On S_OK the client owns the BSTR and frees it.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = ::SysAllocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

void SetI4(VARIANT* out, LONG value) {
    ::VariantInit(out);
    out->vt = VT_I4;
    out->lVal = value;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

}  // namespace

std::wstring PlainText(const CSomTextWnd& line) {
    std::wstring text;
    for (const TextRun& run : line.Runs()) text += run.text;
    return text;
}

// The flags combine, so a button that is both hovered and pressed reports both states.
LONG ButtonState(const CSomClickable& button) {
    LONG state = 0;
    if (!button.IsEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
    if (button.IsHover()) state |= STATE_SYSTEM_HOTTRACKED;
    if (button.IsPressed()) state |= STATE_SYSTEM_PRESSED;
    return state;
}

CControlsAccessible::CControlsAccessible(HWND window, IAccessibleItems* items)
    : window_(window), items_(items) {}

CControlsAccessible::~CControlsAccessible() {
    if (standard_) standard_->Release();
}

LRESULT CControlsAccessible::Answer(WPARAM wParam) {
    // LresultFromObject takes the references it needs for the client, so the host's single
    // reference is unaffected.
    return ::LresultFromObject(kIidAccessible, wParam, static_cast<IAccessible*>(this));
}

void CControlsAccessible::Disconnect() {
    // With items_ null, Standard() cannot create the system's object again and Find answers
    // RPC_E_DISCONNECTED, even though clients may keep this object alive much longer.
    items_ = nullptr;
    if (standard_) standard_->Release();
    standard_ = nullptr;
}

// The pointer returned is borrowed: callers must not release it. A failed creation leaves
// standard_ null, so the next call tries again.
IAccessible* CControlsAccessible::Standard() {
    if (!standard_ && items_)
        ::CreateStdAccessibleObject(window_, OBJID_CLIENT, kIidAccessible,
                                    reinterpret_cast<void**>(&standard_));
    return standard_;
}

// The first item in the list has id 1, because 0 is CHILDID_SELF. The id holds only while the list
// keeps its order.
LONG CControlsAccessible::ChildIdOf(const CSomWnd* control) {
    if (!items_ || !control) return CHILDID_SELF;
    const std::vector<AccessibleItem> items = items_->AccessibleItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].control == control) return static_cast<LONG>(i + 1);
    return CHILDID_SELF;
}

// Item is filled in only on S_OK. S_FALSE counts as success for FAILED(), so callers must tell it
// apart before they use item.control, which is otherwise not set.
HRESULT CControlsAccessible::Find(const VARIANT& child, AccessibleItem& item) {
    if (!items_ || !::IsWindow(window_)) return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return S_FALSE;
    const std::vector<AccessibleItem> items = items_->AccessibleItems();
    if (child.lVal < 1 || static_cast<size_t>(child.lVal) > items.size()) return E_INVALIDARG;
    // Copies the item, so the state flags added below do not reach the host's data. Ids start at
    // 1: with three items, id 3 reads index 2 and id 4 was refused above.
    item = items[child.lVal - 1];
    if (item.control->CanFocus()) item.state |= STATE_SYSTEM_FOCUSABLE;
    // A reader may be put on a text or the progress too, to be told what it says.
    if (item.control == items_->FocusedControl() && ::GetFocus() == window_)
        item.state |= STATE_SYSTEM_FOCUSED;
    return S_OK;
}

// --- IUnknown and IDispatch --------------------------------------------------------------------

STDMETHODIMP CControlsAccessible::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    // All three interfaces are answered with the same pointer, which keeps the object's COM
    // identity consistent.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIidAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CControlsAccessible::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&references_));
}

STDMETHODIMP_(ULONG) CControlsAccessible::Release() {
    // The count is kept in a local because the member no longer exists after the delete.
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CControlsAccessible::GetTypeInfoCount(UINT* count) {
    // A count of 0 tells clients that there is no type information to ask for.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
STDMETHODIMP CControlsAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CControlsAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP CControlsAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                         UINT*) {
    return E_NOTIMPL;
}

// --- IAccessible -------------------------------------------------------------------------------

STDMETHODIMP CControlsAccessible::get_accParent(IDispatch** parent) {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    IAccessible* standard = Standard();
    return standard ? standard->get_accParent(parent) : S_FALSE;
}

STDMETHODIMP CControlsAccessible::get_accChildCount(long* count) {
    if (!count) return E_POINTER;
    if (!items_) return RPC_E_DISCONNECTED;
    *count = static_cast<long>(items_->AccessibleItems().size());
    return S_OK;
}

STDMETHODIMP CControlsAccessible::get_accChild(VARIANT child, IDispatch** dispatch) {
    if (!dispatch) return E_POINTER;
    *dispatch = nullptr;
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    // The children are simple elements: described through this object by their ids.
    return found == S_OK ? S_FALSE : (found == S_FALSE ? E_INVALIDARG : found);
}

STDMETHODIMP CControlsAccessible::get_accName(VARIANT child, BSTR* name) {
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    // The window's own name comes from the system's object; only children are named by the host.
    if (found == S_FALSE) {
        IAccessible* standard = Standard();
        return standard ? standard->get_accName(child, name) : S_FALSE;
    }
    if (FAILED(found)) return found;
    return ReturnText(item.name, name);
}

STDMETHODIMP CControlsAccessible::get_accValue(VARIANT child, BSTR* value) {
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    if (FAILED(found)) return found;
    // The window itself has no value, so it is answered like a child whose value is empty.
    return ReturnText(found == S_OK ? item.value : std::wstring(), value);
}

STDMETHODIMP CControlsAccessible::get_accDescription(VARIANT, BSTR* description) {
    return ReturnText(std::wstring(), description);
}

STDMETHODIMP CControlsAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) return E_POINTER;
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    if (FAILED(found)) return found;
    SetI4(role, found == S_OK ? item.role : ROLE_SYSTEM_CLIENT);
    return S_OK;
}

STDMETHODIMP CControlsAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (!state) return E_POINTER;
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    if (found == S_FALSE) {
        // Without the system's object the window is reported with no state flags instead of an
        // error.
        IAccessible* standard = Standard();
        if (standard) return standard->get_accState(child, state);
        SetI4(state, 0);
        return S_OK;
    }
    if (FAILED(found)) return found;
    SetI4(state, item.state);
    return S_OK;
}

STDMETHODIMP CControlsAccessible::get_accHelp(VARIANT, BSTR* help) {
    return ReturnText(std::wstring(), help);
}

STDMETHODIMP CControlsAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
}

STDMETHODIMP CControlsAccessible::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) {
    return ReturnText(std::wstring(), shortcut);
}

STDMETHODIMP CControlsAccessible::get_accFocus(VARIANT* child) {
    if (!child) return E_POINTER;
    ::VariantInit(child);
    if (!items_) return RPC_E_DISCONNECTED;
    // The host may remember a focused control while another window has the keyboard, so the real
    // focus is checked first.
    if (::GetFocus() != window_) return S_FALSE;
    // When the focused control is null or not listed this gives CHILDID_SELF, meaning that the
    // window itself has the focus.
    const LONG id = ChildIdOf(items_->FocusedControl());
    SetI4(child, id);
    return S_OK;
}

STDMETHODIMP CControlsAccessible::get_accSelection(VARIANT* children) {
    if (!children) return E_POINTER;
    ::VariantInit(children);
    return S_FALSE;
}

STDMETHODIMP CControlsAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    if (FAILED(found)) return found;
    return ReturnText(found == S_OK && item.role == ROLE_SYSTEM_PUSHBUTTON ? L"Press" : L"", action);
}

STDMETHODIMP CControlsAccessible::accSelect(long, VARIANT) { return DISP_E_MEMBERNOTFOUND; }

// Control rectangles are in client coordinates while clients expect screen ones, so the
// rectangle's two corners are mapped together. With the client area at (300, 200), a control from
// (10, 20) to (110, 50) gives left 310, top 220, width 100, height 30.
STDMETHODIMP CControlsAccessible::accLocation(long* left, long* top, long* width, long* height,
                                              VARIANT child) {
    if (!left || !top || !width || !height) return E_POINTER;
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    if (FAILED(found)) return found;
    RECT rect;
    if (found == S_OK)
        rect = item.control->Rect();
    else
        ::GetClientRect(window_, &rect);
    ::MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
}

// Moves through the ids in list order. With three items, "next" from 2 gives 3, and from 3 gives
// 4, which is out of range and ends in S_FALSE. Directions not handled here leave next at 0 and
// end the same way, as does "last child" of an empty list.
STDMETHODIMP CControlsAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (!end) return E_POINTER;
    ::VariantInit(end);
    if (!items_) return RPC_E_DISCONNECTED;
    const long count = static_cast<long>(items_->AccessibleItems().size());
    long next = 0;
    if (IsSelf(start)) {
        if (direction == NAVDIR_FIRSTCHILD) next = 1;
        if (direction == NAVDIR_LASTCHILD) next = count;
    } else if (start.vt == VT_I4) {
        if (direction == NAVDIR_NEXT) next = start.lVal + 1;
        if (direction == NAVDIR_PREVIOUS) next = start.lVal - 1;
    }
    if (next < 1 || next > count) return S_FALSE;
    SetI4(end, next);
    return S_OK;
}

STDMETHODIMP CControlsAccessible::accHitTest(long x, long y, VARIANT* child) {
    if (!child) return E_POINTER;
    ::VariantInit(child);
    if (!items_) return RPC_E_DISCONNECTED;
    POINT pt = {x, y};
    ::ScreenToClient(window_, &pt);
    RECT client;
    ::GetClientRect(window_, &client);
    if (!::PtInRect(&client, pt)) return S_FALSE;
    const std::vector<AccessibleItem> items = items_->AccessibleItems();
    // The first match wins, so where controls overlap the one earlier in the host's list is
    // reported.
    for (size_t i = 0; i < items.size(); ++i) {
        if (::PtInRect(&items[i].control->Rect(), pt)) {
            SetI4(child, static_cast<LONG>(i + 1));
            return S_OK;
        }
    }
    // Inside the client area but on no listed control: the window itself was hit.
    SetI4(child, CHILDID_SELF);
    return S_OK;
}

STDMETHODIMP CControlsAccessible::accDoDefaultAction(VARIANT child) {
    AccessibleItem item;
    const HRESULT found = Find(child, item);
    if (found != S_OK) return FAILED(found) ? found : DISP_E_MEMBERNOTFOUND;
    // The same role test as in get_accDefaultAction, plus the control's present ability to take
    // the focus, so a button can name an action here and still decline it.
    if (item.role != ROLE_SYSTEM_PUSHBUTTON || !item.control->CanFocus()) return DISP_E_MEMBERNOTFOUND;
    item.control->OnKeyPress();
    return S_OK;
}

STDMETHODIMP CControlsAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
STDMETHODIMP CControlsAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

LRESULT CAccessibleHost::OnGetObject(HWND window, IAccessibleItems* items, WPARAM wParam, LPARAM lParam,
                                     bool& handled) {
    // OBJID_CLIENT is a negative 32-bit value; the cast drops the upper half of a 64-bit lParam,
    // which need not be sign-extended.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
        handled = false;
        return 0;
    }
    // Window and items are used only when the object is made; later requests reuse it with the
    // first ones.
    if (!object_) object_ = new CControlsAccessible(window, items);
    const LRESULT answer = object_->Answer(wParam);
    // Zero or a negative value is a failure, an error HRESULT in the negative case. Handled is
    // written only on the paths that set it to false, so on success it keeps what the caller
    // passed in.
    if (answer <= 0) {
        fw::LogStep(L"window 0x%08lX: no accessible object (0x%08lX)",
                    static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)),
                    static_cast<unsigned long>(answer));
        handled = false;
        return 0;
    }
    return answer;
}

void CAccessibleHost::Notify(HWND window, DWORD event, const CSomWnd* control) {
    if (!object_ || !::IsWindow(window)) return;
    const LONG child = object_->ChildIdOf(control);
    // An event for an unlisted control is dropped, since its id would be that of the window and
    // readers would take the event as the window's.
    if (child != CHILDID_SELF) ::NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

void CAccessibleHost::Disconnect() {
    if (!object_) return;
    // Must come before the Release: a client may hold further references, and the object then
    // lives on without its host. Clearing object_ lets the destructor call this again after
    // WM_DESTROY without effect.
    object_->Disconnect();
    object_->Release();
    object_ = nullptr;
}

}  // namespace skin
