#pragma once
// The tray interface carries UTF-8 text, and one UTF-16 field as raw bytes.
#include <string>

#include "framework/utf8.h"

namespace traylink {

using fw::ToUtf8;

// The UTF-16LE bytes of text including its terminating zero code unit.
std::string Utf16LeBytesWithTerminator(const std::wstring& text);

}  // namespace traylink
