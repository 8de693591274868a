#include "skin/message_box.h"

#include "framework/run_log.h"

namespace skin {
namespace {

MessageBoxCaptions& Captions() {
    static MessageBoxCaptions captions;
    return captions;
}

std::wstring WithLineBreaks(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            out += L'\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

void SetMessageBoxCaptions(const MessageBoxCaptions& captions) { Captions() = captions; }
const MessageBoxCaptions& GetMessageBoxCaptions() { return Captions(); }

int ShowSkinMessageBox(HWND owner, int logoImageId, const std::wstring& text, UINT type,
                       const std::wstring& caption) {
    // The skinned box is not built yet; the system box shows the same text and answers alike.
    fw::LogStep(L"message box (system box until the skinned one exists): %ls", text.c_str());
    int answer = ::MessageBoxW(owner, WithLineBreaks(text).c_str(), caption.c_str(), type);
    fw::LogStep(L"message box answer: %d", answer);
    return answer;
}

}  // namespace skin
