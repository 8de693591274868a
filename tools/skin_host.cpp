// A test-side host window for the skin toolkit: a skinned popup with an image button, a text
// button, a check box, a markup label with a link and a progress bar at 50 %. It writes the
// controls' rectangles and every WM_COMMAND it receives to the log file named on its command
// line, so that a test can click the controls with the real mouse and check what arrived.
//
//   skin_host.exe LOG_PATH [X Y]     (window's top-left corner on the screen, default 100 100)
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "framework/app_module.h"
#include "framework/gdiplus_flat.h"
#include "framework/message_loop.h"
#include "framework/message_map.h"
#include "framework/run_log.h"
#include "framework/window_impl.h"
#include "skin/lf_check_box.h"
#include "skin/skin_fonts.h"
#include "skin/som_button3.h"
#include "skin/som_button4.h"
#include "skin/som_image_wnd.h"
#include "skin/som_skin.h"
#include "skin/som_text_wnd.h"
#include "skin/som_wnd_manager.h"
#include "skin/two_layer_progress_bar.h"
#include "system/system_library.h"

namespace {

// The popup has no frame, so these are at once the size of the window, of the client area and of
// the background drawn into it.
constexpr int kWidth = 552;
constexpr int kHeight = 378;
constexpr WORD kCloseId = 8;
constexpr WORD kInstallId = 5000;
constexpr WORD kCheckId = 2001;
// This id reaches the label through its markup, where the format turns a=button:%d into
// a=button:31.
constexpr WORD kLinkId = 31;

// Creation lays out the controls and logs where they are, and from then on each WM_COMMAND adds a
// line to the log. The controls are members, so they live as long as the window object.
class SkinHostWindow : public fw::CWindowImpl, public skin::CSomWndManager {
public:
    BEGIN_MSG_MAP(SkinHostWindow)
    CHAIN_SOM_MANAGER()
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    void DrawBackground(HDC dc, const RECT*) override {
        skin::CSomSkin& skin = skin::Skin();
        skin.dialogBackground.Draw(dc, 0, 0, kWidth, kHeight, 0);
        // Half of the width left over by the frame goes to each side, which keeps the picture
        // centred whatever its width.
        skin.picture.DrawFrame(dc, (kWidth - skin.picture.FrameWidth()) / 2, 40, 0);
    }

protected:
    fw::WindowClassInfo GetWndClassInfo() const override {
        fw::WindowClassInfo info;
        info.name = L"SkinHostWindow";
        info.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        return info;
    }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&) {
        skin::CSomSkin& skin = skin::Skin();
        close_.SetStrip(&skin.closeButton);
        close_.Create(this, skin::SomWndArgs().WithId(kCloseId).AutoSized());
        // The button is auto-sized, so its left edge can be worked out only after Create: its
        // right edge ends 10 pixels short of the window's.
        SetWndPos(&close_, kWidth - close_.Width() - 10, 10);

        install_.SetBackground(&skin.largeButton);
        install_.SetCaptionColor(RGB(0xFF, 0xFF, 0xFF));
        install_.SetBold(true);
        // Centred: (552 - 236) / 2 puts the left edge at 158.
        install_.Create(this,
                        skin::SomWndArgs().At((kWidth - 236) / 2, 300).Sized(236, 36).WithId(kInstallId));
        install_.SetCaption(L"Install");

        label_.Create(this, skin::SomWndArgs().AutoSized());
        label_.SetColor(0x707070);
        label_.SetTextFormat(
            L"{&#font=1}Read the {&#a=button:%d}{&#acolor=0xffae00}License Agreement{&#/acolor}{&#/a}",
            kLinkId);
        // Placed last because the width depends on the text just set; the label's right edge stays
        // 20 pixels inside the window.
        SetWndPos(&label_, kWidth - label_.Width() - 20, 347);

        check_.SetCaption(L"Start the suite afterwards");
        check_.SetCaptionColor(0x707070);
        check_.Create(this, skin::SomWndArgs().At(20, 345).WithId(kCheckId).AutoSized());

        progress_.Create(this, 0, IDB_PROGRESS_TRACK, IDB_PROGRESS_FILL);
        progress_.Place(0, 270);
        progress_.ShowBar(true);
        progress_.SetPercent(50);

        // Logged once every control has its final place; an earlier pass would record positions
        // that still change.
        for (const skin::CSomWnd* control : Controls()) {
            const RECT& r = control->Rect();
            fw::LogStep(L"control %u %ld %ld %ld %ld", control->Id(), r.left, r.top, r.right, r.bottom);
        }
        // Run 0 is "Read the " and run 1 the link text, so new markup before the link would change
        // this index. The run's rectangle is relative to the label, and adding the label's corner
        // gives it the same origin as the control lines.
        RECT link = label_.Runs()[1].rect;
        ::OffsetRect(&link, label_.Rect().left, label_.Rect().top);
        fw::LogStep(L"link %ld %ld %ld %ld", link.left, link.top, link.right, link.bottom);
        // Comes after all the rectangles, so a reader that waits for this line finds them
        // complete.
        fw::LogStep(L"ready");
        return 0;
    }

    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, bool&) {
        // The check box state goes with every command, whichever control sent it, and is read
        // before the close button destroys the window.
        fw::LogStep(L"command %u code %u checked %d", LOWORD(wParam), HIWORD(wParam),
                    check_.IsChecked() ? 1 : 0);
        if (LOWORD(wParam) == kCloseId) DestroyWindow();
        return 0;
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
        ::PostQuitMessage(0);
        // Leaves the message marked as not handled, so its processing can go on after the quit
        // message is posted.
        handled = false;
        return 0;
    }

    skin::CSomButton3 close_;
    skin::CSomButton4 install_;
    skin::CSomTextWnd label_;
    skin::CLFCheckBox check_;
    skin::C2LayerProgressBar progress_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || !fw::OpenRunLog(argv[1])) return 2;
    // The position counts only as a pair: with X alone, both coordinates stay at 100.
    int x = argc >= 4 ? _wtoi(argv[2]) : 100;
    int y = argc >= 4 ? _wtoi(argv[3]) : 100;
    if (!sys::LoadSystemLibraryForProcess(L"gdiplus.dll")) return 3;
    // Declared before the window, so it is destroyed after it and GDI+ outlasts the controls.
    fw::GdiplusScope gdiplus;
    if (!gdiplus.Started()) return 3;
    fw::Module().Init(::GetModuleHandleW(nullptr));
    // Has to precede Create, whose WM_CREATE handler already builds and measures text controls.
    skin::SetupSkinFonts(skin::ChooseInstalledFace(L"Segoe UI,Tahoma,Liberation Sans,DejaVu Sans"));

    fw::CMessageLoop loop;
    fw::Module().AddMessageLoop(&loop);
    SkinHostWindow window;
    RECT rect = {x, y, x + kWidth, y + kHeight};
    // WM_CREATE runs inside this call, so the layout is in the log before the loop starts.
    if (!window.Create(nullptr, &rect, L"Skin host", WS_POPUP | WS_VISIBLE, 0)) return 4;
    int code = loop.Run();
    fw::Module().RemoveMessageLoop();
    fw::LogStep(L"exit %d", code);
    return code;
}
