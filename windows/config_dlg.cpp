#include "windows/config_dlg.h"

#include "config/installer_config.h"
#include "framework/app_module.h"
#include "framework/run_log.h"
#include "skin/message_box.h"
#include "skin/som_skin.h"
#include "windows/target_drive.h"

namespace windows {

CConfigDlg::~CConfigDlg() { DestroyWindow(); }

fw::WindowClassInfo CConfigDlg::GetWndClassInfo() const {
    fw::WindowClassInfo info;  // no name: the framework makes one
    info.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    info.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return info;
}

HWND CConfigDlg::Create(HWND owner) {
    owner_ = owner;
    return fw::CWindowImpl::Create(owner, nullptr, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                   WS_EX_TOOLWINDOW);
}

LRESULT CConfigDlg::OnCreate(UINT, WPARAM, LPARAM, bool&) {
    loop_ = fw::Module().GetMessageLoop();
    if (loop_) loop_->AddMessageFilter(this);
    targetFolder_ = config::Config().suiteFolder;
    folderLabel_.SetColor(0x505050);
    folderLabel_.Create(this, 0, 0, 10, 10, 0, 0, 0, skin::kSomVisible | skin::kSomAutoSize);
    folderLabel_.SetText(targetFolder_);
    CheckTargetDrive(false);
    return 0;
}

void CConfigDlg::RefreshLanguage() {
    folderLabel_.SetFont(skin::SkinFont(1));
    folderLabel_.Layout();
    folderLabel_.Invalidate();
    CheckTargetDrive(false);
}

void CConfigDlg::CheckTargetDrive(bool withMessages) {
    checkState_ = CheckTargetDriveOf(targetFolder_);
    if (checkState_ == kTargetDriveOk) return;
    if (!withMessages) {
        checkState_ = kTargetDriveOk;
        return;
    }
    fw::LogStep(L"options: target drive of \"%ls\" refused (%d)", targetFolder_.c_str(), checkState_);
    if (IsWindow()) ::EnableWindow(Handle(), FALSE);
    const wchar_t* text = checkState_ == kTargetDriveUnsuitable ? L"ERROR_NOUDISK" : L"ERROR_NODISKSPACE";
    skin::ShowSkinMessageBox(owner_, config::GetInt(L"poplogo"), config::GetString(text), MB_OK,
                             skin::GetMessageBoxCaptions().caption);
    if (IsWindow()) ::EnableWindow(Handle(), TRUE);
}

void CConfigDlg::DrawBackground(HDC dc, const RECT*) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    skin::Skin().optionsBackground.Draw(dc, 0, 0, client.right, client.bottom, 0);
}

bool CConfigDlg::PreTranslateMessage(MSG* msg) { return IsWindow() && ::IsDialogMessageW(Handle(), msg); }

LRESULT CConfigDlg::OnClose(UINT, WPARAM, LPARAM, bool&) {
    ::ShowWindow(Handle(), SW_HIDE);
    return 0;
}

LRESULT CConfigDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    if (loop_) loop_->RemoveMessageFilter(this);
    loop_ = nullptr;
    handled = false;
    return 0;
}

}  // namespace windows
