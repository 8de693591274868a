#pragma once
// What the main window says at the end of an installation: the text of each worker result, so
// that no outcome ends without a word.
#include <string>

namespace windows {

// The language key of the text that explains a failed worker result (code not 0): the
// specific texts the language files carry, "ERROR_INSTALL_FAILED" (which names the code) for
// the rest.
const wchar_t* FailureTextKey(int code);

// That text in the active language, "%d" replaced by the code.
std::wstring FailureText(int code);

// The key of the finished state's text: the restart text when files wait for the next
// restart, the completion text otherwise.
const wchar_t* FinishedTextKey(bool restartPending);

}  // namespace windows
