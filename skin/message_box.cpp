/*
 * Keeps one process-wide caption table and runs each box modally through CMsgBoxDialog.
 */
#include "skin/message_box.h"

#include "framework/run_log.h"
#include "skin/msg_box_dialog.h"

namespace skin {
namespace {

MessageBoxCaptions& Captions() {
    static MessageBoxCaptions captions;
    return captions;
}

}  // namespace

// Replaces the whole table by copy. A box reads it while creating its buttons, so captions must be
// set before the box is shown.
void SetMessageBoxCaptions(const MessageBoxCaptions& captions) { Captions() = captions; }
const MessageBoxCaptions& GetMessageBoxCaptions() { return Captions(); }

int ShowSkinMessageBox(HWND owner, int logoImageId, const std::wstring& text, UINT type,
                       const std::wstring& caption) {
    CMsgBoxDialog box(logoImageId, text, type, caption);
    const int answer = static_cast<int>(box.DoModal(owner));
    fw::LogStep(L"message box answer: %d", answer);
    return answer;
}

}  // namespace skin
