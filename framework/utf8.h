#pragma once
// UTF-16 to UTF-8, for the few outputs that want bytes: the step log, the tray interface,
// report queries and standard output.
#include <string>

namespace fw {

std::string ToUtf8(const std::wstring& text);

}  // namespace fw
