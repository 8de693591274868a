/*
 * Keeps the target folder in a hidden popup panel and judges the drive it lies on. OnCreate takes
 * the folder from the configuration, builds the path button and its tool tip and makes a silent
 * check; CheckTargetDrive(true) is the call that can leave a refusal in checkState_. From OnCreate
 * to OnDestroy the panel also filters the thread's messages, and it reports being shown or hidden
 * to its owner by message.
 */
#include "windows/config_dlg.h"

#include "config/installer_config.h"
#include "framework/app_module.h"
#include "framework/run_log.h"
#include "skin/dpi_scale.h"
#include "skin/message_box.h"
#include "skin/som_skin.h"
#include "skin/tool_tip_host.h"
#include "windows/target_drive.h"

namespace windows {
namespace {

// COLORREF is 0x00BBGGRR; with three equal parts the byte order makes no difference here.
constexpr COLORREF kPathColor = 0x505050;
constexpr int kPathMargin = 20;
constexpr int kPathHeight = 22;  // the path field's frame height

}  // namespace

// In this body the object is still a CConfigDlg, so OnDestroy runs and finds its members alive;
// the base class destructor would be too late for that.
CConfigDlg::~CConfigDlg() { DestroyWindow(); }

fw::WindowClassInfo CConfigDlg::GetWndClassInfo() const {
    fw::WindowClassInfo info;  // no name: the framework makes one
    info.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    // A system colour stands in for a class brush as its index plus one.
    info.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return info;
}

HWND CConfigDlg::Create(HWND owner) {
    // Stored before the window exists, because handlers already run during creation and read
    // owner_.
    owner_ = owner;
    // A popup made without a size would be 0 x 0: nothing drawn, and the owner's shadow
    // around both windows would end in the middle of the owner.
    // Sizes are at 96 DPI, drawn at the screen's scale like the window it lies under.
    RECT rect = {0, 0, skin::Scale(kOptionsWidth), skin::Scale(kOptionsHeight)};
    return fw::CWindowImpl::Create(owner, &rect, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                   WS_EX_TOOLWINDOW);
}

LRESULT CConfigDlg::OnCreate(UINT, WPARAM, LPARAM, bool&) {
    loop_ = fw::Module().GetMessageLoop();
    // loop_ is kept so that OnDestroy leaves the same loop that was joined here.
    if (loop_) loop_->AddMessageFilter(this);
    targetFolder_ = config::Config().suiteFolder;
    pathButton_.SetBackground(&skin::Skin().pathField);
    pathButton_.SetCaptionColor(kPathColor);
    using skin::Scale;
    // Centred vertically with equal side margins: at 96 DPI the button lies at (20, 38), as (98 -
    // 22) / 2 = 38, and is 552 - 2 * 20 = 512 wide.
    pathButton_.Create(this, skin::SomWndArgs()
                                 .At(Scale(kPathMargin), (Scale(kOptionsHeight) - Scale(kPathHeight)) / 2)
                                 .Sized(Scale(kOptionsWidth - 2 * kPathMargin), Scale(kPathHeight)));
    pathButton_.SetCaption(targetFolder_);

    // The tool rectangle is taken now, so the button is registered where it stays.
    toolTip_ = skin::CreateHostToolTip(*this, Handle());
    // A missing tool tip is only logged; the panel is still created.
    if (!toolTip_) fw::LogStep(L"options: no tool-tip control (error %lu)", ::GetLastError());
    AddToolTip(&pathButton_, kPathToolSubTool, nullptr);
    fw::LogStep(L"options: panel 0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(Handle())));
    CheckTargetDrive(false);
    return 0;
}

void CConfigDlg::RefreshLanguage() {
    // The button draws with the skin fonts of the moment; its caption is the path, not a text.
    pathButton_.Invalidate();
    // Also clears a refusal that an earlier check with messages left in checkState_.
    CheckTargetDrive(false);
}

void CConfigDlg::CheckTargetDrive(bool withMessages) {
    checkState_ = CheckTargetDriveOf(targetFolder_);
    if (checkState_ == kTargetDriveOk) return;
    // A silent check ends with kTargetDriveOk whatever the drive is like, so CheckState() tells
    // something only after a check with messages.
    if (!withMessages) {
        checkState_ = kTargetDriveOk;
        return;
    }
    fw::LogStep(L"options: target drive of \"%ls\" refused (%d)", targetFolder_.c_str(), checkState_);
    // The box belongs to owner_, not to this panel, so the panel is disabled separately while the
    // box is open.
    if (IsWindow()) ::EnableWindow(Handle(), FALSE);
    // Every refusal other than kTargetDriveUnsuitable is explained as a lack of space.
    const wchar_t* text = checkState_ == kTargetDriveUnsuitable ? L"ERROR_NOUDISK" : L"ERROR_NODISKSPACE";
    skin::ShowSkinMessageBox(owner_, config::GetInt(L"poplogo"), config::GetString(text), MB_OK,
                             skin::GetMessageBoxCaptions().caption);
    // Asked again, since the panel can be destroyed while the box is open.
    if (IsWindow()) ::EnableWindow(Handle(), TRUE);
}

void CConfigDlg::DrawBackground(HDC dc, const RECT*) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    skin::Skin().optionsBackground.Draw(dc, 0, 0, client.right, client.bottom, 0);
}

bool CConfigDlg::PreTranslateMessage(MSG* msg) {
    if (!IsWindow()) return false;
    // Relayed first, because IsDialogMessageW may consume the message.
    skin::RelayToolTipEvent(toolTip_, msg);
    return ::IsDialogMessageW(Handle(), msg);
}

// Default handling of WM_CLOSE would destroy the panel. Hiding keeps the window for later use, and
// OnWindowPosChanged then tells the owner.
LRESULT CConfigDlg::OnClose(UINT, WPARAM, LPARAM, bool&) {
    ::ShowWindow(Handle(), SW_HIDE);
    return 0;
}

LRESULT CConfigDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    if (loop_) loop_->RemoveMessageFilter(this);
    loop_ = nullptr;
    // The tool is removed while its control still exists; only then is the control destroyed and
    // its handle forgotten.
    RemoveToolTips(&pathButton_);
    if (toolTip_ && ::IsWindow(toolTip_)) ::DestroyWindow(toolTip_);
    toolTip_ = nullptr;
    SetToolTipWindow(nullptr, nullptr);
    accessible_.Disconnect();
    handled = false;
    return 0;
}

std::vector<skin::AccessibleItem> CConfigDlg::AccessibleItems() {
    std::vector<skin::AccessibleItem> items;
    if (pathButton_.IsVisible()) {
        items.push_back({&pathButton_, config::GetString(L"inst_text"), ROLE_SYSTEM_PUSHBUTTON,
                         skin::ButtonState(pathButton_), targetFolder_});
    }
    return items;
}

LRESULT CConfigDlg::OnGetObject(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    return accessible_.OnGetObject(Handle(), this, wParam, lParam, handled);
}

LRESULT CConfigDlg::OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // Plain moves and size changes carry neither flag and are not reported.
    if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && owner_ && ::IsWindow(owner_))
        ::SendMessageW(owner_, WM_OPTIONS_PANEL_SHOWN, (pos->flags & SWP_SHOWWINDOW) ? 1 : 0, 0);
    // Left unhandled because the default procedure derives WM_SIZE and WM_MOVE from this message.
    handled = false;
    return 0;
}

}  // namespace windows
