#pragma once
// The program's message box: owner, logo image, text whose lines are separated by the two
// characters "\n", type (MB_OK or MB_YESNO) and caption. Returns the id of the button pressed,
// or -1 when the box cannot be shown. Runs modally on the calling thread.
#include <windows.h>

#include <string>

namespace skin {

struct MessageBoxCaptions {
    std::wstring caption;
    std::wstring buttons[12];  // by button id: 1 IDOK ... 7 IDNO, 11
};

void SetMessageBoxCaptions(const MessageBoxCaptions& captions);
const MessageBoxCaptions& GetMessageBoxCaptions();

int ShowSkinMessageBox(HWND owner, int logoImageId, const std::wstring& text, UINT type,
                       const std::wstring& caption);

}  // namespace skin
